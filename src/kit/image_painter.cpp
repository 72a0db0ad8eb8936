#include "kit/image_painter.h"

#include <algorithm>

#include "kit/cairo_handles.h"
#include "kit/image_cache.h"

namespace zk::kit {

void drawSurfacePart(cairo_t* cr, cairo_surface_t* surface, const Rect& src, const Rect& dst, double alpha, bool xtiled,
                     bool ytiled) {
  if (src.empty() || dst.empty()) return;
  // A sub-surface with padded edges samples only inside src, so a scaled
  // part never bleeds in pixels of its neighbours in the strip.
  SurfacePtr part(cairo_surface_create_for_rectangle(surface, src.left, src.top, src.width(), src.height()));
  cairo_save(cr);
  cairo_rectangle(cr, dst.left, dst.top, dst.width(), dst.height());
  cairo_clip(cr);
  cairo_translate(cr, dst.left, dst.top);
  const double sx = xtiled ? 1.0 : static_cast<double>(dst.width()) / src.width();
  const double sy = ytiled ? 1.0 : static_cast<double>(dst.height()) / src.height();
  cairo_scale(cr, sx, sy);
  cairo_set_source_surface(cr, part.get(), 0, 0);
  cairo_pattern_set_extend(cairo_get_source(cr), (xtiled || ytiled) ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
  if (sx == 1.0 && sy == 1.0) cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

bool drawImage(cairo_t* cr, ImageCache& cache, const Rect& controlRect, const ImageSpec& spec) {
  cairo_surface_t* surface = cache.get(spec.file, spec.mask);
  if (!surface) return false;
  const Rect whole{0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
  const Rect src = spec.source ? spec.source->intersected(whole) : whole;
  if (src.empty()) return false;
  Rect dst = controlRect;
  if (spec.dest) {
    dst = spec.dest->translated(controlRect.left, controlRect.top);
  }
  const double alpha = spec.fade / 255.0;
  Rect c{std::max(spec.corner.left, 0), std::max(spec.corner.top, 0), std::max(spec.corner.right, 0),
         std::max(spec.corner.bottom, 0)};
  // Corners that leave no middle of the source cannot slice it (their slices
  // would reach past the image's pixels): the image is stretched whole.
  if (c.left + c.right >= src.width() || c.top + c.bottom >= src.height()) c = {};
  if (c.left == 0 && c.top == 0 && c.right == 0 && c.bottom == 0) {
    drawSurfacePart(cr, surface, src, dst, alpha, spec.xtiled, spec.ytiled);
    return true;
  }
  // Nine slices: the corners keep their size, the edges stretch along one
  // axis and the middle along both.
  const int sx[4] = {src.left, src.left + c.left, src.right - c.right, src.right};
  const int sy[4] = {src.top, src.top + c.top, src.bottom - c.bottom, src.bottom};
  const int dx[4] = {dst.left, dst.left + c.left, dst.right - c.right, dst.right};
  const int dy[4] = {dst.top, dst.top + c.top, dst.bottom - c.bottom, dst.bottom};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      drawSurfacePart(cr, surface, {sx[col], sy[row], sx[col + 1], sy[row + 1]},
                      {dx[col], dy[row], dx[col + 1], dy[row + 1]}, alpha);
    }
  }
  return true;
}

} // namespace zk::kit
