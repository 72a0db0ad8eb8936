/*
 * Prepares the slideshow's images in memory and registers them in the image cache under fixed
 * names. Each slide is scaled, given its texts and copied into one wide strip. Transition frames
 * are later cut from that strip as windows of one slide's width, so the strip must be built before
 * the first frame is asked for.
 */
#include "ui/slide_pictures.h"

#include <algorithm>
#include <cstdio>

#include "kit/cairo_handles.h"
#include "kit/font_list.h"
#include "kit/image_cache.h"
#include "kit/image_painter.h"
#include "kit/text_layout.h"

namespace zk::ui {

namespace {

// 11 points at 96 dots per inch.
constexpr int kCaptionPixels = 15;

void drawText(cairo_t* cr, const std::string& text, bool bold, kit::VAlign valign, const kit::Rect& box) {
  if (text.empty()) return;
  kit::FontList fonts;
  fonts.setDefault({"Tahoma", kCaptionPixels, bold});
  kit::TextStyle style;
  // The style keeps a pointer to the local font list, which therefore has to live until the layout
  // has painted.
  style.fonts = &fonts;
  style.color = kCaptionColor;
  style.wrap = true;
  style.align = kit::HAlign::center;
  style.valign = valign;
  kit::TextLayout(text, style, box).paint(cr);
}

// Sizes are raised to at least 1, since cairo answers a negative size with a surface in an error
// state.
kit::SurfacePtr newSurface(int width, int height) {
  return kit::SurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1)));
}

// The slide picture scaled to width x height, with its texts.
kit::SurfacePtr slideWithTexts(cairo_surface_t* picture, const SlideTexts& texts, int index, int width, int height) {
  kit::SurfacePtr slide = newSurface(width, height);
  kit::ContextPtr cr(cairo_create(slide.get()));
  const kit::Rect whole{0, 0, cairo_image_surface_get_width(picture), cairo_image_surface_get_height(picture)};
  kit::drawSurfacePart(cr.get(), picture, whole, {0, 0, width, height});
  const auto at = [index](const std::vector<std::string>& list) {
    // A slide beyond the end of a list gets an empty text, which draws nothing.
    return index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)] : std::string();
  };
  drawSlideTexts(cr.get(), at(texts.captions), at(texts.extras), width);
  cairo_surface_flush(slide.get());
  return slide;
}

void drawCell(cairo_t* strip, cairo_surface_t* slide, int cell, int width, int height) {
  // The offset puts the slide's left edge at its cell, and the rectangle keeps the fill inside it.
  // With width 600, cell 2 covers x 1200 to 1799.
  cairo_set_source_surface(strip, slide, cell * width, 0);
  cairo_rectangle(strip, cell * width, 0, width, height);
  cairo_fill(strip);
}

} // namespace

void drawSlideTexts(cairo_t* cr, const std::string& caption, const std::string& extra, int width) {
  drawText(cr, caption, true, kit::VAlign::top, kit::Rect::fromSize(30, 40, width - 60, 100));
  drawText(cr, extra, false, kit::VAlign::center, kit::Rect::fromSize(194, 40, 178, 65));
}

int buildSlidePictures(kit::ImageCache& cache, const SlideTexts& texts, int slides, int width, int height) {
  // The extra cell puts a copy of slide 1 to the right of the last slide. Three slides give four
  // cells: 1, 2, 3, 1.
  kit::SurfacePtr strip = newSurface((slides + 1) * width, height);
  kit::ContextPtr cr(cairo_create(strip.get()));
  int found = 0;
  // Slide 1 is tried even when slides is 0, so that "FirstFrame" can still be made.
  for (int k = 1; k <= std::max(slides, 1); ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "skin\\anima\\%d.png", k);
    cairo_surface_t* picture = cache.get(name);
    // If slide 1 itself is missing, "FirstFrame" is not registered, but the strip still is, with
    // transparent cells, and the answer is 0.
    if (picture == nullptr) break;
    kit::SurfacePtr slide = slideWithTexts(picture, texts, k - 1, width, height);
    if (k == 1) {
      cache.add(kFirstFrameImage, slide.get());
      drawCell(cr.get(), slide.get(), slides, width, height);
    }
    drawCell(cr.get(), slide.get(), k - 1, width, height);
    found = k;
  }
  cairo_surface_flush(strip.get());
  cache.add(kStripImage, strip.get());
  return found;
}

bool makeTransitionFrame(kit::ImageCache& cache, const std::string& name, int x, int width, int height) {
  // The name alone decides whether a frame is reused, so one name must stand for the same offset
  // and size for as long as the cache holds it.
  if (cache.has(name)) return true;
  cairo_surface_t* strip = cache.get(kStripImage);
  if (strip == nullptr) return false;
  kit::SurfacePtr frame = newSurface(width, height);
  kit::ContextPtr cr(cairo_create(frame.get()));
  // Shifting the strip left by x brings its column x to the frame's left edge. With x 300 and
  // width 600 the frame shows the right half of slide 1 and the left half of slide 2.
  cairo_set_source_surface(cr.get(), strip, -x, 0);
  cairo_paint(cr.get());
  cairo_surface_flush(frame.get());
  cache.add(name, frame.get());
  return true;
}

} // namespace zk::ui
