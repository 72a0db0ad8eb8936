#include "kit/window_shape.h"

#include <algorithm>
#include <cmath>

namespace zk::kit {

namespace {

// How many pixels row y of the top band (y < ry) loses on each side: the
// pixels left of where the ellipse crosses the row's top edge, which is the
// edge farther from the ellipse's centre.
int insetOfRow(int y, double rx, double ry) {
  const double dy = (ry - y) / ry;
  const double dx = rx * std::sqrt(std::max(0.0, 1.0 - dy * dy));
  // The small allowance keeps a crossing that falls exactly on a pixel edge
  // from cutting the pixel beyond it.
  return static_cast<int>(std::ceil(rx - dx - 1e-9));
}

} // namespace

std::vector<Rect> roundedWindowShape(Size client, Size corner) {
  if (client.width <= 0 || client.height <= 0) return {};
  const Rect whole = Rect::fromSize(0, 0, client.width, client.height);
  if (!hasRoundCorners(corner)) return {whole};
  const double rx = std::min(corner.width, client.width) / 2.0;
  const double ry = std::min(corner.height, client.height) / 2.0;
  const int band = static_cast<int>(std::ceil(ry));

  // The insets of the top rows; the bottom rows mirror them.
  std::vector<int> insets;
  for (int y = 0; y < band; ++y) insets.push_back(insetOfRow(y, rx, ry));
  auto insetAt = [&](int y) {
    if (y < band) return insets[y];
    const int fromBottom = client.height - 1 - y;
    return fromBottom < band ? insets[fromBottom] : 0;
  };

  std::vector<Rect> shape;
  for (int y = 0; y < client.height;) {
    const int inset = insetAt(y);
    int end = y + 1;
    while (end < client.height && insetAt(end) == inset) ++end;
    if (2 * inset < client.width) shape.push_back({inset, y, client.width - inset, end});
    y = end;
  }
  return shape;
}

} // namespace zk::kit
