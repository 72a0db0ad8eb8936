/*
 * Holds what the elements share: stored attributes, the laid-out rectangle, and default painting
 * and hit testing. A typical setter compares, stores, and then calls invalidate for a change of
 * looks, which marks the current rectangle, or invalidateLayout for a change of geometry or
 * visibility, which makes the window lay out again. The layout answers through setRect, and
 * painting later reads rect_. Both calls go through window_, so without one the values are stored
 * and nothing is scheduled.
 */
#include "kit/control.h"

#include "kit/cairo_handles.h"
#include "kit/container.h"
#include "kit/image_painter.h"
#include "kit/window_core.h"

namespace zk::kit {

Control::Control() = default;
// By now the subclass part is already destroyed, so virtual calls on this object would reach only
// Control's own versions. For a container, the children are gone before this runs for the
// container itself.
Control::~Control() {
  if (window_) window_->forgetControl(this);
}

const AttributeTable& Control::classAttributes() {
  static const AttributeTable table(nullptr, {
                                                 {"name", textAttribute(&Control::setName)},
                                                 {"text", textAttribute(&Control::setText)},
                                                 {"tooltip", textAttribute(&Control::setTooltip)},
                                                 {"userdata", textAttribute(&Control::setUserData)},
                                                 {"visible", boolAttribute(&Control::setVisible)},
                                                 {"enabled", boolAttribute(&Control::setEnabled)},
                                                 {"mouse", boolAttribute(&Control::setMouse)},
                                                 {"float", boolAttribute(&Control::setFloat)},
                                                 {"pos", rectAttribute(&Control::setPos)},
                                                 {"width", intAttribute(&Control::setFixedWidth)},
                                                 {"height", intAttribute(&Control::setFixedHeight)},
                                                 {"minwidth", intAttribute(&Control::setMinWidth)},
                                                 {"minheight", intAttribute(&Control::setMinHeight)},
                                                 {"maxwidth", intAttribute(&Control::setMaxWidth)},
                                                 {"maxheight", intAttribute(&Control::setMaxHeight)},
                                                 {"padding", rectAttribute(&Control::setPadding)},
                                                 {"bkcolor", colorAttribute(&Control::setBkColor)},
                                                 {"bkimage", imageAttribute(&Control::setBkImage)},
                                                 {"foreimage", imageAttribute(&Control::setForeImage)},
                                                 {"bordercolor", colorAttribute(&Control::setBorderColor)},
                                                 {"bordersize", intAttribute(&Control::setBorderSize)},
                                                 {"borderround", sizeAttribute(&Control::setBorderRound)},
                                             });
  return table;
}

Control* Control::findByName(std::string_view name) { return name_ == name ? this : nullptr; }

void Control::setText(std::string_view text) {
  if (text_ == text) return;
  text_ = std::string(text);
  invalidate();
}

bool Control::isVisibleInTree() const {
  for (const Control* c = this; c; c = c->parent_) {
    if (!c->isVisible()) return false;
  }
  return true;
}

void Control::setVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  invalidateLayout();
}

// Kept apart from visible_, so a parent that shows a child again does not override a child hidden
// by its own attribute; isVisible needs both.
void Control::setShownByParent(bool shown) {
  if (shownByParent_ == shown) return;
  shownByParent_ = shown;
  invalidateLayout();
}

void Control::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  invalidate();
}

void Control::setFloat(bool isFloat) {
  if (float_ == isFloat) return;
  float_ = isFloat;
  invalidateLayout();
}

void Control::setPos(const Rect& pos) {
  if (pos_ == pos) return;
  pos_ = pos;
  invalidateLayout();
}

// A control that is not floating takes the size of its pos when it has no
// width or height of its own.
int Control::fixedWidth() const { return width_ != 0 || float_ ? width_ : pos_.width(); }
// With a pos 24 high and no height set, an ordinary control answers 24. A floating one answers 0,
// and layoutFloats then leaves the height its pos already gives.
int Control::fixedHeight() const { return height_ != 0 || float_ ? height_ : pos_.height(); }

void Control::setFixedWidth(int width) {
  if (width_ == width) return;
  width_ = width;
  invalidateLayout();
}

void Control::setFixedHeight(int height) {
  if (height_ == height) return;
  height_ = height;
  invalidateLayout();
}

void Control::setFixedSize(const Size& size) {
  setFixedWidth(size.width);
  setFixedHeight(size.height);
}

void Control::setMinWidth(int v) {
  if (minWidth_ == v) return;
  minWidth_ = v;
  invalidateLayout();
}
void Control::setMinHeight(int v) {
  if (minHeight_ == v) return;
  minHeight_ = v;
  invalidateLayout();
}
void Control::setMaxWidth(int v) {
  if (maxWidth_ == v) return;
  maxWidth_ = v;
  invalidateLayout();
}
void Control::setMaxHeight(int v) {
  if (maxHeight_ == v) return;
  maxHeight_ = v;
  invalidateLayout();
}

void Control::setPadding(const Rect& padding) {
  if (padding_ == padding) return;
  padding_ = padding;
  invalidateLayout();
}

void Control::setRect(const Rect& rect) {
  if (rect_ == rect) return;
  // The first call marks the area being left, the second the new one; with only one of them a
  // moved control would leave its old picture behind or not appear in its new place. No layout is
  // requested, because the layout pass itself calls this.
  invalidate();
  rect_ = rect;
  invalidate();
}

void Control::setBkColor(uint32_t color) {
  if (bkColor_ == color) return;
  bkColor_ = color;
  invalidate();
}

bool Control::setBkImage(std::string_view image) {
  // An unchanged text counts as success. When assign refuses a new one, the caller gets false and
  // no repaint is scheduled.
  if (bkImage_.text == image) return true;
  if (!bkImage_.assign(image)) return false;
  invalidate();
  return true;
}

bool Control::setForeImage(std::string_view image) {
  if (foreImage_.text == image) return true;
  if (!foreImage_.assign(image)) return false;
  invalidate();
  return true;
}

void Control::setBorderColor(uint32_t color) {
  if (borderColor_ == color) return;
  borderColor_ = color;
  invalidate();
}

void Control::setBorderSize(int size) {
  if (borderSize_ == size) return;
  borderSize_ = size;
  invalidate();
}

void Control::setBorderRound(const Size& round) {
  if (borderRound_ == round) return;
  borderRound_ = round;
  invalidate();
}

void Control::paint(cairo_t* cr, const Rect& dirty) {
  if (!isVisible() || rect_.intersected(dirty).empty()) return;
  cairo_save(cr);
  cairo_rectangle(cr, rect_.left, rect_.top, rect_.width(), rect_.height());
  cairo_clip(cr);
  paintBackground(cr);
  paintStatusImage(cr);
  paintText(cr);
  paintBorder(cr);
  cairo_restore(cr);
}

void Control::paintBackground(cairo_t* cr) {
  // The top byte is the alpha: 0x00FFFFFF is skipped as fully transparent, while 0x80FF0000 is
  // painted about half transparent.
  if (bkColor_ >> 24) {
    setSourceArgb(cr, bkColor_);
    cairo_rectangle(cr, rect_.left, rect_.top, rect_.width(), rect_.height());
    cairo_fill(cr);
  }
  if (!bkImage_.empty()) drawImage(cr, bkImage_);
}

void Control::paintStatusImage(cairo_t* cr) {
  if (!foreImage_.empty()) drawImage(cr, foreImage_);
}

void Control::paintBorder(cairo_t* cr) {
  if (borderSize_ <= 0 || !(borderColor_ >> 24)) return;
  setSourceArgb(cr, borderColor_);
  cairo_set_line_width(cr, borderSize_);
  // Cairo centres a line on its path, so the path is moved in by half the line width. With size 2
  // and a rectangle from 0 to 100, it runs from 1 to 99 and the line covers 0 to 2 and 98 to 100.
  // On the edge itself, the clip set in paint would cut off the outer half.
  const double half = borderSize_ / 2.0;
  cairo_rectangle(cr, rect_.left + half, rect_.top + half, rect_.width() - borderSize_, rect_.height() - borderSize_);
  cairo_stroke(cr);
}

bool Control::drawImage(cairo_t* cr, const ImageAttribute& image) const {
  if (!window_ || image.empty()) return false;
  // The qualified name picks the free function; inside the class, the plain name would find this
  // member.
  return zk::kit::drawImage(cr, window_->images(), rect_, image.spec);
}

Control* Control::hitTest(Point p) {
  // A control that ignores the mouse answers null, so the parent's search goes on to the siblings
  // beneath it.
  if (!isVisible() || !rect_.contains(p) || !mouse_) return nullptr;
  return this;
}

void Control::invalidate() const {
  if (window_) window_->invalidate(rect_);
}

void Control::invalidateLayout() const {
  if (window_) window_->needLayout();
}

void Control::notify(std::string_view type, int64_t wParam, int64_t lParam) {
  // The notification carries this control as its sender; without a window it is dropped.
  if (window_) window_->sendNotify(this, type, wParam, lParam);
}

} // namespace zk::kit
