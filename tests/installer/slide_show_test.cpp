// The slideshow: the arithmetic of its moves, the pictures it composes, and
// the show on the running page of the main window (headless host, embedded
// package, the package's configuration: an Inno Setup product, 7 s a slide).
//
// Slides whose every pixel tells its place in the strip (red and green hold
// the strip's x) stand in for the package's pictures where a test reads
// where a frame was cut. Rendered frames stay in the build folder under
// tests/installer_artefacts/.
#include <cairo.h>
#include <filesystem>
#include <gtest/gtest.h>

#include "closed_services.h"
#include "installer/install_ui_mainwnd.h"
#include "kit/cairo_handles.h"
#include "kit/embedded_package.h"
#include "kit/headless_host.h"
#include "kit/image_cache.h"
#include "kit/option.h"
#include "kit/window_core.h"
#include "support/temp_dir.h"
#include "ui/slide_pictures.h"
#include "ui/slide_transition.h"

namespace {

using namespace zk::installer;
using namespace zk::ui;
using zk::kit::Rect;

constexpr int kW = 650;
constexpr int kH = 300;
// A row below every text of a slide.
constexpr int kProbeRow = 250;

uint32_t pixel(cairo_surface_t* surface, int x, int y) {
  cairo_surface_flush(surface);
  const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  return reinterpret_cast<const uint32_t*>(row)[x];
}

// Slide k (1-based) of a strip whose pixel at strip x says x.
zk::kit::SurfacePtr placeSlide(int k) {
  zk::kit::SurfacePtr slide(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH));
  cairo_surface_flush(slide.get());
  for (int y = 0; y < kH; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(slide.get()) +
                                            y * cairo_image_surface_get_stride(slide.get()));
    for (int c = 0; c < kW; ++c) {
      const uint32_t x = static_cast<uint32_t>((k - 1) * kW + c);
      row[c] = 0xFF000000u | (x >> 8) << 16 | (x & 0xFF) << 8 | 0x80;
    }
  }
  cairo_surface_mark_dirty(slide.get());
  return slide;
}

// The strip x a place slide shows at (x, y); -1 where it shows something else.
int placeAt(cairo_surface_t* surface, int x, int y) {
  const uint32_t p = pixel(surface, x, y);
  if ((p & 0xFF0000FFu) != 0xFF000080u) return -1;
  return static_cast<int>(((p >> 16) & 0xFF) << 8 | ((p >> 8) & 0xFF));
}

void addPlaceSlides(zk::kit::ImageCache& cache, std::initializer_list<int> slides) {
  for (const int k : slides) cache.add("skin\\anima\\" + std::to_string(k) + ".png", placeSlide(k).get());
}

TEST(SlideTransition, EveryMoveCutsItsFramesFromTheStrip) {
  const struct {
    int from, to, slides;
    int start, step; // frame i is cut at start + step x i
    const char* firstName;
  } cases[] = {
      {1, 2, 3, 0, 32, "1201"},     // one slide on: steps of 32, the last frame 10 short
      {1, 0, 3, 0, 65, "1001"},     // two slides on: steps of 65, exactly to the end
      {2, 0, 3, 650, 32, "2001"},   //
      {0, 1, 3, 1300, 32, "0101"},  // on to the copy of slide 1 in the last cell
      {0, 2, 3, 1300, -32, "0201"}, // back one slide
      {2, 1, 3, 650, -32, "2101"},  // back to slide 1 in cell 0
      {2, 1, 2, 650, 32, "2101"},   // with two slides the copy of slide 1 is ahead
  };
  for (const auto& c : cases) {
    const int code = transitionCode(c.from, c.to);
    const auto span = transitionSpan(code, kW, c.slides);
    ASSERT_TRUE(span.has_value()) << c.firstName;
    EXPECT_EQ(transitionFrameName(code, 1), c.firstName);
    for (int i = 1; i <= kTransitionFrames; ++i) {
      EXPECT_EQ(transitionFrameOffset(*span, i), c.start + c.step * i) << c.firstName << " frame " << i;
    }
  }
  EXPECT_EQ(transitionFrameName(transitionCode(1, 2), 20), "1220");
  for (const int code : {transitionCode(1, 1), transitionCode(0, 0), transitionCode(2, 2), 3, 13}) {
    EXPECT_FALSE(transitionSpan(code, kW, 3).has_value()) << code;
  }
}

TEST(SlideTransition, DotsAndTheTimersNextDot) {
  EXPECT_EQ(dotState(1), 1);
  EXPECT_EQ(dotState(2), 2);
  EXPECT_EQ(dotState(3), 0);
  EXPECT_EQ(dotState(4), -1);
  const struct {
    int slideIndex, dots, next;
  } cases[] = {{1, 3, 2}, {2, 3, 3}, {0, 3, 1}, {1, 2, 2}, {2, 2, 1}, {1, 1, 1}, {1, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(nextDot(c.slideIndex, c.dots), c.next) << c.slideIndex << "/" << c.dots;
}

// The part of a cell of the strip that no longer shows its place slide
// (the last cell holds slide 1 again).
Rect changedIn(cairo_surface_t* strip, int cell) {
  const int base = cell == 3 ? 0 : cell * kW;
  Rect changed;
  for (int y = 0; y < kH; ++y) {
    for (int c = 0; c < kW; ++c) {
      if (placeAt(strip, cell * kW + c, y) != base + c) changed = changed.united(Rect::fromSize(c, y, 1, 1));
    }
  }
  return changed;
}

TEST(SlidePictures, TheStripHoldsTheSlidesAndSlideOneAgain) {
  zk::kit::ImageCache cache;
  addPlaceSlides(cache, {1, 2, 3});
  EXPECT_EQ(buildSlidePictures(cache, {}, 3, kW, kH), 3);
  cairo_surface_t* strip = cache.get(kStripImage);
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(cairo_image_surface_get_width(strip), 4 * kW);
  for (const int x : {0, 649, 650, 1299, 1300, 1949}) EXPECT_EQ(placeAt(strip, x, kProbeRow), x);
  // The last cell is slide 1 once more, and so is "FirstFrame".
  for (const int c : {0, 300, 649}) EXPECT_EQ(placeAt(strip, 3 * kW + c, kProbeRow), c);
  cairo_surface_t* first = cache.get(kFirstFrameImage);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(placeAt(first, 123, 45), 123);
  // No texts: nothing is drawn on any slide.
  for (int cell = 0; cell < 4; ++cell) EXPECT_TRUE(changedIn(strip, cell).empty()) << cell;
}

TEST(SlidePictures, TextsLandInTheirRectanglesOnTheirSlides) {
  zk::kit::ImageCache cache;
  addPlaceSlides(cache, {1, 2, 3});
  SlideTexts texts;
  texts.captions = {"Transfer your music, photos, videos, contacts, and so on as you want", "", "Rescue"};
  texts.extras = {"", "Safely and easily"};
  buildSlidePictures(cache, texts, 3, kW, kH);
  cairo_surface_t* strip = cache.get(kStripImage);
  const Rect caption = Rect::fromSize(30, 40, kW - 60, 100);
  const Rect extra = Rect::fromSize(194, 40, 178, 65);
  const struct {
    int cell;
    Rect within; // empty: the slide stays as it was
  } cases[] = {{0, caption}, {1, extra}, {2, caption}, {3, caption}};
  for (const auto& c : cases) {
    const Rect changed = changedIn(strip, c.cell);
    EXPECT_FALSE(changed.empty()) << c.cell;
    EXPECT_EQ(changed.intersected(c.within), changed) << c.cell;
  }
  // The caption is centred: as much room to its left as to its right.
  const Rect first = changedIn(strip, 0);
  EXPECT_NEAR(first.left - caption.left, caption.right - first.right, 2);
  // Its colour is 74, 74, 74 where a stroke is solid.
  bool solid = false;
  for (int y = first.top; y < first.bottom && !solid; ++y) {
    for (int x = first.left; x < first.right && !solid; ++x) solid = pixel(strip, x, y) == kCaptionColor;
  }
  EXPECT_TRUE(solid);
}

TEST(SlidePictures, AMissingSecondSlideEndsTheStripAfterSlideOne) {
  zk::kit::ImageCache cache;
  addPlaceSlides(cache, {1, 3});
  EXPECT_EQ(buildSlidePictures(cache, {}, 3, kW, kH), 1);
  cairo_surface_t* strip = cache.get(kStripImage);
  EXPECT_EQ(placeAt(strip, 10, kProbeRow), 10);
  EXPECT_EQ(placeAt(strip, 3 * kW + 10, kProbeRow), 10);
  // Cells 1 and 2 stay empty: slide 3 is not looked for.
  EXPECT_EQ(pixel(strip, kW + 10, kProbeRow), 0u);
  EXPECT_EQ(pixel(strip, 2 * kW + 10, kProbeRow), 0u);
}

class SlideShowWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    zk::installertest::useClosedServices(dir.path());
    host.setPackage(&zk::kit::embeddedSkinPackage());
    ASSERT_TRUE(window.create(host, nullptr, {"Zendrik Setup"}));
    host.runPending();
    window.selectMainTab(1);
    ASSERT_EQ(window.slidePeriod(), 7000u);
    area = window.findControl("image_play");
    ASSERT_NE(area, nullptr);
  }

  std::string shown() const { return area->bkImage().text; }
  // The lit dot, 1-based; 0 when none or more than one.
  int litDot() const {
    int lit = 0;
    for (size_t i = 0; i < window.slideOptions().size(); ++i) {
      if (window.slideOptions()[i]->isSelected()) lit = lit == 0 ? static_cast<int>(i) + 1 : -1;
    }
    return std::max(lit, 0);
  }
  // Plays the transition that has just shown its first frame: the names of
  // its frames, one per 50 ms, up to the one after which nothing changes.
  std::vector<std::string> playTransition() {
    std::vector<std::string> names{shown()};
    for (int i = 1; i < kTransitionFrames; ++i) {
      host.advance(kTransitionFrameDelay - 1);
      EXPECT_EQ(shown(), names.back()) << "a frame came early";
      host.advance(1);
      names.push_back(shown());
    }
    host.advance(kTransitionFrameDelay);
    EXPECT_EQ(shown(), names.back()) << "a frame after the last";
    return names;
  }
  // The names a transition must show and where each frame is cut.
  void expectFrames(const std::vector<std::string>& names, const char* code, int start, int step) {
    ASSERT_EQ(names.size(), static_cast<size_t>(kTransitionFrames));
    for (int i = 1; i <= kTransitionFrames; ++i) {
      const std::string& name = names[static_cast<size_t>(i - 1)];
      EXPECT_EQ(name, std::string(code) + (i < 10 ? "0" : "") + std::to_string(i));
      cairo_surface_t* frame = window.core().images().get(name);
      ASSERT_NE(frame, nullptr) << name;
      EXPECT_EQ(placeAt(frame, 0, kProbeRow), start + step * i) << name;
    }
  }

  zk::test::TempDir dir;
  zk::kit::HeadlessHost host;
  InstallUIMainWnd window;
  zk::kit::Control* area = nullptr;
};

TEST_F(SlideShowWindowTest, TheTimerMovesOnSlideBySlideWithItsDot) {
  addPlaceSlides(window.core().images(), {1, 2, 3});
  window.StartSlideShow();
  EXPECT_EQ(shown(), "FirstFrame");
  EXPECT_EQ(litDot(), 1);

  host.advance(6999);
  EXPECT_EQ(shown(), "FirstFrame");
  host.advance(1);
  EXPECT_EQ(litDot(), 2);
  expectFrames(playTransition(), "12", 0, 32);

  // The timer restarted with the selection, 7 s before the next move.
  host.advance(6000 - 1);
  EXPECT_EQ(shown(), "1220");
  host.advance(1);
  EXPECT_EQ(litDot(), 3);
  expectFrames(playTransition(), "20", 650, 32);

  host.advance(6000);
  EXPECT_EQ(litDot(), 1);
  expectFrames(playTransition(), "01", 1300, 32);

  // Round again: the frames come from the cache by name.
  host.advance(6000);
  EXPECT_EQ(litDot(), 2);
  expectFrames(playTransition(), "12", 0, 32);
}

TEST_F(SlideShowWindowTest, ADotClickedMovesThereAndRestartsTheTimer) {
  addPlaceSlides(window.core().images(), {1, 2, 3});
  window.StartSlideShow();
  host.advance(3000);
  ASSERT_TRUE(window.core().click("image_play_option3"));
  EXPECT_EQ(litDot(), 3);
  expectFrames(playTransition(), "10", 0, 65);

  // The lit dot again: the timer starts over, the picture stays.
  host.advance(2000);
  ASSERT_TRUE(window.core().click("image_play_option3"));
  EXPECT_EQ(shown(), "1020");
  host.advance(7000 - 1);
  EXPECT_EQ(shown(), "1020");
  host.advance(1);
  EXPECT_EQ(litDot(), 1);
  expectFrames(playTransition(), "01", 1300, 32);
}

TEST_F(SlideShowWindowTest, StopLeavesTheLastFrameAndNothingMovesAfterIt) {
  window.StartSlideShow();
  host.advance(7000 + 3 * kTransitionFrameDelay);
  EXPECT_EQ(shown(), "1204");
  window.StopSlideShow();
  EXPECT_FALSE(window.hasTimer(InstallUIMainWnd::SLIDE_TIMER));
  host.advance(60000);
  EXPECT_EQ(shown(), "1204");
  ASSERT_TRUE(window.core().click("image_play_option1"));
  host.advance(60000);
  EXPECT_EQ(shown(), "1204");
  EXPECT_FALSE(window.hasTimer(InstallUIMainWnd::SLIDE_TIMER));
}

TEST_F(SlideShowWindowTest, FramesWithTheirCaptionsAndTheLitDotOverThem) {
  window.StartSlideShow();
  const std::string folder = "installer_artefacts/";
  std::filesystem::create_directories(folder);
  window.ShowProgress(37.0f);
  zk::kit::SurfacePtr before = window.core().render();
  const Rect slides = area->rect();
  const Rect dot1 = window.slideOptions()[0]->rect();
  const Rect dot2 = window.slideOptions()[1]->rect();
  ASSERT_FALSE(slides.empty());
  host.advance(7000);
  std::vector<zk::kit::SurfacePtr> frames;
  for (const int frame : {1, 10, 20}) {
    host.advance(frame == 1 ? 0 : (frame == 10 ? 9 : 10) * kTransitionFrameDelay);
    EXPECT_EQ(shown(), transitionFrameName(12, frame));
    frames.push_back(window.core().render());
    const std::string png = folder + "slide_frame_" + shown() + ".png";
    EXPECT_EQ(cairo_surface_write_to_png(frames.back().get(), png.c_str()), CAIRO_STATUS_SUCCESS) << png;
  }
  // Each frame shows another part of the strip ...
  const auto differ = [&](cairo_surface_t* a, cairo_surface_t* b) {
    for (int y = slides.top; y < slides.top + 200; y += 7) {
      for (int x = slides.left; x < slides.right; x += 5) {
        if (pixel(a, x, y) != pixel(b, x, y)) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(differ(before.get(), frames[0].get()));
  EXPECT_TRUE(differ(frames[0].get(), frames[1].get()));
  EXPECT_TRUE(differ(frames[1].get(), frames[2].get()));
  // ... and dot 2, lit now, is painted over it as dot 1 was before.
  for (const auto& frame : frames) {
    EXPECT_EQ(pixel(frame.get(), dot2.center().x, dot2.center().y),
              pixel(before.get(), dot1.center().x, dot1.center().y));
    EXPECT_NE(pixel(frame.get(), dot1.center().x, dot1.center().y),
              pixel(before.get(), dot1.center().x, dot1.center().y));
  }
}

} // namespace
