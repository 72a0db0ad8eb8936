// Draws an image attribute into a control's rectangle: the source part of
// the picture, stretched to the destination, with nine-slice corners kept
// unscaled, the mask colour transparent and the fade as opacity.
#pragma once

#include <cairo.h>

#include "kit/geometry.h"
#include "kit/image_spec.h"

namespace zk::kit {

class ImageCache;

// False (and nothing drawn) when the image is missing or its source part is
// empty.
bool drawImage(cairo_t* cr, ImageCache& cache, const Rect& controlRect, const ImageSpec& spec);

// Draws the src part of surface scaled into dst.
void drawSurfacePart(cairo_t* cr, cairo_surface_t* surface, const Rect& src, const Rect& dst, double alpha = 1.0,
                     bool xtiled = false, bool ytiled = false);

} // namespace zk::kit
