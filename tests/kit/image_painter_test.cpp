// Painting images with nine-slice corners: corners that do not fit the image
// or its source rectangle leave the image whole instead of reaching past its
// pixels.
#include <gtest/gtest.h>

#include "kit/cairo_handles.h"
#include "kit/image_cache.h"
#include "kit/image_painter.h"
#include "kit/image_spec.h"
#include "kit_fixtures.h"

namespace {

using namespace zk::kit;

TEST(ImagePainter, CornersThatDoNotFitTheImageLeaveItWhole) {
  SurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 12, 12));
  {
    ContextPtr cr(cairo_create(image.get()));
    cairo_set_source_rgb(cr.get(), 1, 0, 0);
    cairo_paint(cr.get());
  }
  ImageCache cache;
  cache.add("red.png", image.get());

  const struct {
    const char* name;
    std::optional<Rect> source;
    Rect corner;
  } cases[] = {
      {"every corner past the image", std::nullopt, {16, 16, 16, 16}},
      {"two corners that overlap", std::nullopt, {8, 8, 8, 8}},
      {"corners past the source", Rect{2, 2, 6, 6}, {5, 5, 5, 5}},
      {"negative corners", std::nullopt, {-4, -4, -4, -4}},
  };
  for (const auto& c : cases) {
    SurfacePtr target(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 40));
    ContextPtr cr(cairo_create(target.get()));
    ImageSpec spec;
    spec.file = "red.png";
    spec.source = c.source;
    spec.corner = c.corner;
    ASSERT_TRUE(drawImage(cr.get(), cache, {0, 0, 100, 40}, spec)) << c.name;
    cairo_surface_flush(target.get());
    // Whatever the slices, the whole destination is the image's red.
    for (Point p : {Point{0, 0}, Point{50, 20}, Point{99, 39}, Point{99, 0}}) {
      EXPECT_EQ(zk::kittest::pixelAt(target.get(), p.x, p.y), 0xFFFF0000u) << c.name << " at " << p.x << "," << p.y;
    }
  }
}

} // namespace
