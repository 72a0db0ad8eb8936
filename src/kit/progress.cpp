/*
 * Turns a value between two limits into a filled rectangle and paints the fore image there. The
 * setters store a changed number or flag and ask for a repaint; nothing is computed until
 * paintStatusImage calls filledRect. From there the image is either clipped to the filled part or
 * copied in part at its own scale.
 */
#include "kit/progress.h"

#include "kit/image_cache.h"
#include "kit/image_painter.h"
#include "kit/window_core.h"

namespace zk::kit {

Progress::Progress() { setDefaultAlignment(HAlign::center, VAlign::center); }

const AttributeTable& Progress::classAttributes() {
  static const AttributeTable table(&Label::classAttributes(),
                                    {
                                        {"min", intAttribute(&Progress::setMinValue)},
                                        {"max", intAttribute(&Progress::setMaxValue)},
                                        {"value", intAttribute(&Progress::setValue)},
                                        {"hor", boolAttribute(&Progress::setHorizontal)},
                                        {"isstretchfore", boolAttribute(&Progress::setStretchFore)},
                                    });
  return table;
}

void Progress::setMinValue(int min) {
  if (min_ == min) return;
  min_ = min;
  invalidate();
}

void Progress::setMaxValue(int max) {
  if (max_ == max) return;
  max_ = max;
  invalidate();
}

void Progress::setValue(int value) {
  if (value_ == value) return;
  value_ = value;
  invalidate();
}

void Progress::setHorizontal(bool horizontal) {
  if (horizontal_ == horizontal) return;
  horizontal_ = horizontal;
  invalidate();
}

void Progress::setStretchFore(bool stretch) {
  if (stretchFore_ == stretch) return;
  stretchFore_ = stretch;
  invalidate();
}

Rect Progress::filledRect() const {
  const Rect& r = rect();
  const int span = max_ - min_;
  // A value outside the limits is kept as set and limited just here, so it counts again if the
  // limits later widen.
  const int done = std::clamp(value_, min_, max_) - min_;
  if (span <= 0) return {};
  // Multiplies before dividing, as done / span in integers would be 0 until the bar is full. With
  // limits 0 and 100, value 25 and a width of 200, the fill is 200 * 25 / 100 = 50 wide.
  if (horizontal_) return {r.left, r.top, r.left + r.width() * done / span, r.bottom};
  return {r.left, r.bottom - r.height() * done / span, r.right, r.bottom};
}

void Progress::paintStatusImage(cairo_t* cr) {
  const ImageAttribute& fore = foreImage();
  const Rect filled = filledRect();
  if (fore.empty() || filled.empty() || !window()) return;
  if (stretchFore_) {
    // The clip hides what the image draws beyond the filled part; restoring lifts it for later
    // painting.
    cairo_save(cr);
    cairo_rectangle(cr, filled.left, filled.top, filled.width(), filled.height());
    cairo_clip(cr);
    drawImage(cr, fore);
    cairo_restore(cr);
    return;
  }
  // Cut: the image at its own scale, only the filled part of it.
  cairo_surface_t* surface = window()->images().get(fore.spec.file, fore.spec.mask);
  if (!surface) return;
  const Rect whole{0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
  Rect src = fore.spec.source ? fore.spec.source->intersected(whole) : whole;
  if (horizontal_) {
    // A fill 50 wide takes the left 50 columns of a wider image; a narrower image is used whole.
    src.right = std::min(src.right, src.left + filled.width());
  } else {
    // The vertical bar grows upwards, so the image's bottom rows are kept: 30 filled of 100 rows
    // gives a top of 70.
    src.top = std::max(src.top, src.bottom - filled.height());
  }
  drawSurfacePart(cr, surface, src,
                  filled.intersected(Rect::fromSize(filled.left, filled.top, src.width(), src.height())),
                  fore.spec.fade / 255.0);
}

} // namespace zk::kit
