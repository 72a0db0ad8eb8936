// The outline of windows with round corners: which pixels a corner ellipse
// cuts, and that the bands cover every row of the window once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/window_shape.h"

namespace {

using namespace zk::kit;

bool inside(const std::vector<Rect>& shape, Point p) {
  for (const Rect& band : shape) {
    if (band.contains(p)) return true;
  }
  return false;
}

TEST(WindowShape, CornersCutThePixelsOutsideTheEllipse) {
  const struct {
    Size client;
    Size corner;
    std::vector<Point> cut;
    std::vector<Point> kept;
  } cases[] = {
      // The shipped windows: one pixel at each corner.
      {{650, 560},
       {2, 2},
       {{0, 0}, {649, 0}, {0, 559}, {649, 559}},
       {{1, 0}, {0, 1}, {648, 0}, {649, 1}, {1, 559}, {0, 558}, {648, 559}, {325, 280}}},
      // A larger ellipse cuts a staircase: two pixels on the edge row, one
      // on the next.
      {{100, 50},
       {4, 4},
       {{0, 0}, {1, 0}, {0, 1}, {98, 0}, {99, 1}, {0, 49}, {1, 49}, {99, 48}},
       {{2, 0}, {1, 1}, {0, 2}, {97, 0}, {98, 1}, {99, 2}, {2, 49}, {1, 48}}},
      // An ellipse only on one axis is no corner at all.
      {{100, 50}, {4, 0}, {}, {{0, 0}, {99, 49}}},
      {{100, 50}, {0, 0}, {}, {{0, 0}, {99, 0}, {0, 49}, {99, 49}}},
      // An ellipse larger than the window is cut to it: a circle, which
      // touches the top and bottom rows only at a point and so drops them.
      {{10, 10}, {40, 40}, {{0, 0}, {9, 9}, {0, 5}, {3, 0}, {5, 0}, {4, 9}}, {{5, 5}, {1, 5}, {5, 1}, {4, 8}}},
  };
  for (const auto& c : cases) {
    const std::vector<Rect> shape = roundedWindowShape(c.client, c.corner);
    const std::string where = std::to_string(c.client.width) + "x" + std::to_string(c.client.height) + " corner " +
                              std::to_string(c.corner.width) + "," + std::to_string(c.corner.height);
    for (Point p : c.cut) EXPECT_FALSE(inside(shape, p)) << where << " at " << p.x << "," << p.y;
    for (Point p : c.kept) EXPECT_TRUE(inside(shape, p)) << where << " at " << p.x << "," << p.y;
    // The bands follow each other top to bottom without overlap, so no row
    // is painted twice.
    int next = 0;
    for (const Rect& band : shape) {
      EXPECT_GE(band.top, next) << where;
      EXPECT_FALSE(band.empty()) << where;
      next = band.bottom;
    }
  }
  EXPECT_TRUE(roundedWindowShape({0, 0}, {2, 2}).empty());
  EXPECT_EQ(roundedWindowShape({100, 50}, {0, 0}), (std::vector<Rect>{{0, 0, 100, 50}}));
}

} // namespace
