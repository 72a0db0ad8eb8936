// Plain geometry of the kit: points, sizes and rectangles in window pixels.
// A Rect is half-open: it covers left <= x < right, top <= y < bottom. The
// same four numbers also serve as edge widths (padding, inset, corners).
#pragma once

#include <algorithm>

namespace zk::kit {

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  static Rect fromSize(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
  bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  Point center() const { return {left + width() / 2, top + height() / 2}; }

  Rect intersected(const Rect& other) const {
    Rect r{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
           std::min(bottom, other.bottom)};
    if (r.empty()) return {};
    return r;
  }
  Rect united(const Rect& other) const {
    if (empty()) return other;
    if (other.empty()) return *this;
    return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
            std::max(bottom, other.bottom)};
  }
  Rect translated(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  // Shrinks by edge widths (left, top, right, bottom of `edges`).
  Rect deflated(const Rect& edges) const {
    return {left + edges.left, top + edges.top, right - edges.right, bottom - edges.bottom};
  }
  bool operator==(const Rect&) const = default;
};

} // namespace zk::kit
