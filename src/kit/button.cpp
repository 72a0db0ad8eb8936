/*
 * Adds mouse, key and focus states to a label and chooses its images and colours by them. The
 * event handlers keep hot_, pushed_ and focused_ up to date and call invalidate; the paint methods
 * and currentTextColor read these flags later. A click comes from a left press released inside or
 * from a key, and both ways end in the virtual activate, so an override sees either.
 */
#include "kit/button.h"

#include <gdk/gdkkeysyms.h>

#include "kit/cairo_handles.h"

namespace zk::kit {

Button::Button() { setDefaultAlignment(HAlign::center, VAlign::center); }

const AttributeTable& Button::classAttributes() {
  // Built on the first call and shared by all buttons from then on.
  static const AttributeTable table(&Label::classAttributes(),
                                    {
                                        {"normalimage", imageAttribute(&Button::setNormalImage)},
                                        {"hotimage", imageAttribute(&Button::setHotImage)},
                                        {"pushedimage", imageAttribute(&Button::setPushedImage)},
                                        {"focusedimage", imageAttribute(&Button::setFocusedImage)},
                                        {"disabledimage", imageAttribute(&Button::setDisabledImage)},
                                        {"hottextcolor", colorAttribute(&Button::setHotTextColor)},
                                        {"pushedtextcolor", colorAttribute(&Button::setPushedTextColor)},
                                        {"focusedtextcolor", colorAttribute(&Button::setFocusedTextColor)},
                                        {"hotbkcolor", colorAttribute(&Button::setHotBkColor)},
                                    });
  return table;
}

bool Button::setStateImage(ImageAttribute& slot, std::string_view image) {
  // An unchanged text counts as success and skips both the assignment and the repaint.
  if (slot.text == image) return true;
  if (!slot.assign(image)) return false;
  invalidate();
  return true;
}

// For the text colours 0 means "not set": currentTextColor then falls through to the next choice.
void Button::setHotTextColor(uint32_t color) {
  if (hotTextColor_ == color) return;
  hotTextColor_ = color;
  invalidate();
}

void Button::setPushedTextColor(uint32_t color) {
  if (pushedTextColor_ == color) return;
  pushedTextColor_ = color;
  invalidate();
}

void Button::setFocusedTextColor(uint32_t color) {
  if (focusedTextColor_ == color) return;
  focusedTextColor_ = color;
  invalidate();
}

void Button::setHotBkColor(uint32_t color) {
  if (hotBkColor_ == color) return;
  hotBkColor_ = color;
  invalidate();
}

void Button::activate() { notify("click"); }

void Button::onMouseEnter() {
  hot_ = true;
  invalidate();
}

void Button::onMouseLeave() {
  hot_ = false;
  invalidate();
}

void Button::onMousePress(Point, MouseButton button) {
  // A press refused here leaves pushed_ false, so the release that follows does nothing either.
  if (button != MouseButton::left || !isEnabled()) return;
  pushed_ = true;
  invalidate();
}

void Button::onMouseRelease(Point, bool inside) {
  if (!pushed_) return;
  pushed_ = false;
  invalidate();
  // The state is cleared before activate runs, so a click handler finds the button no longer
  // pushed. isEnabled is asked again because the button may have been disabled since the press.
  if (inside && isEnabled()) activate();
}

bool Button::onKey(unsigned keyval, std::string_view) {
  if (!isEnabled()) return false;
  if (keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter || keyval == GDK_KEY_space) {
    activate();
    return true;
  }
  return false;
}

void Button::onFocus(bool focused) {
  focused_ = focused;
  invalidate();
}

void Button::paintBackground(cairo_t* cr) {
  Label::paintBackground(cr);
  // The top byte is alpha, so a fully transparent colour, the default 0 among them, draws nothing.
  // Any other is laid over the label's own background.
  if (hot_ && isEnabled() && (hotBkColor_ >> 24)) {
    setSourceArgb(cr, hotBkColor_);
    cairo_rectangle(cr, rect().left, rect().top, rect().width(), rect().height());
    cairo_fill(cr);
  }
}

void Button::drawFirst(cairo_t* cr, std::initializer_list<const ImageAttribute*> images) {
  for (const ImageAttribute* image : images) {
    // An image that is set but cannot be drawn is passed over just like an empty one, so the next
    // in the list gets its turn.
    if (!image->empty() && drawImage(cr, *image)) return;
  }
}

void Button::paintStatusImage(cairo_t* cr) {
  if (!isEnabled()) {
    drawFirst(cr, {&disabledImage_, &normalImage_});
  } else if (pushed_ && hot_) {
    drawFirst(cr, {&pushedImage_, &hotImage_, &normalImage_});
  } else if (hot_) {
    drawFirst(cr, {&hotImage_, &normalImage_});
  } else if (focused_) {
    drawFirst(cr, {&focusedImage_, &normalImage_});
  } else {
    drawFirst(cr, {&normalImage_});
  }
  // Drawn last, so the label's own status image lies over the button's.
  Label::paintStatusImage(cr);
}

uint32_t Button::currentTextColor() const {
  if (isEnabled()) {
    // Each state falls through when its colour is 0: a pushed button without a pushed colour takes
    // the hot one, then the focused one, then the label's. A disabled button goes straight to the
    // label.
    if (pushed_ && hot_ && pushedTextColor_) return pushedTextColor_;
    if (hot_ && hotTextColor_) return hotTextColor_;
    if (focused_ && focusedTextColor_) return focusedTextColor_;
  }
  return Label::currentTextColor();
}

} // namespace zk::kit
