// The outline of a window with round corners, as the rectangles that make it
// up. A layout's `roundcorner="w,h"` names the width and height of the
// ellipse that rounds each corner; a pixel belongs to the window when it lies
// wholly inside the rounded rectangle, so "2,2" cuts the outermost pixel of
// each corner and larger ellipses cut a staircase. The window kit clips its
// painting to this outline and the GTK host gives the window the same shape.
#pragma once

#include <vector>

#include "kit/geometry.h"

namespace zk::kit {

// The window area of a client of that size, top to bottom, as bands of equal
// width. No corner (either side 0) gives the whole client as one rectangle;
// an ellipse larger than the client is cut to the client's size.
std::vector<Rect> roundedWindowShape(Size client, Size corner);

// Whether a round-corner attribute cuts anything at all.
inline bool hasRoundCorners(Size corner) { return corner.width > 0 && corner.height > 0; }

} // namespace zk::kit
