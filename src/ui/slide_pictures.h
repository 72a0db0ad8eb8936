// The pictures of the slideshow, made once and handed to a window's image
// cache by name:
//
//   "FirstFrame"  slide 1 with its caption, width x height
//   "Merge"       the strip: slide k in cell k - 1, slide 1 again in cell
//                 `slides`, (slides + 1) x width by height
//   "%02d%02d"    one frame of a transition, cut from the strip
//
// The slides are the cache's images "skin\\anima\\1.png", "...2.png", ...
// up to the first one missing (the later ones are not looked for) and at
// most `slides` of them: a picture without a dot would land on the copy of
// slide 1. Each is drawn scaled to width x height with its texts on it.
//
// Threads: main thread (the cache and the text layouts are the main
// thread's).
#pragma once

#include <cairo.h>
#include <string>
#include <vector>

namespace zk::kit {
class ImageCache;
}

namespace zk::ui {

// The texts drawn on slide k: captions[k - 1] and extras[k - 1] where they
// exist.
struct SlideTexts {
  std::vector<std::string> captions;
  std::vector<std::string> extras;
};

inline constexpr const char* kFirstFrameImage = "FirstFrame";
inline constexpr const char* kStripImage = "Merge";
// Caption colour: opaque 74, 74, 74.
inline constexpr uint32_t kCaptionColor = 0xFF4A4A4A;

// Draws the caption and the extra text of one slide onto cr (slide
// coordinates): the caption centred in bold 11 pt into x 30, y 40,
// width - 60 by 100; the extra text centred both ways, regular 11 pt, into
// x 194, y 40, 178 by 65. Empty texts draw nothing.
void drawSlideTexts(cairo_t* cr, const std::string& caption, const std::string& extra, int width);

// Registers "FirstFrame" and "Merge" in cache; answers how many slides were
// found.
int buildSlidePictures(kit::ImageCache& cache, const SlideTexts& texts, int slides, int width, int height);

// Makes the frame `name` from the strip at offset x unless the cache holds
// it already; false when there is no strip.
bool makeTransitionFrame(kit::ImageCache& cache, const std::string& name, int x, int width, int height);

} // namespace zk::ui
