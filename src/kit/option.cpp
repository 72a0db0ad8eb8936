/*
 * Keeps a button's selected state and paints it. A click enters at activate, which hands the new
 * state to setSelected; that stores it, has clearGroup unselect the others of the group in the
 * same window, and notifies last. The layout attribute takes the same steps without notifying. The
 * paint overrides read the state and use Button's look while the option is unselected.
 */
#include "kit/option.h"

#include "kit/cairo_handles.h"
#include "kit/window_core.h"

namespace zk::kit {

const AttributeTable& Option::classAttributes() {
  static const AttributeTable table(&Button::classAttributes(),
                                    {
                                        {"group", textAttribute(&Option::setGroup)},
                                        {"selected", boolAttribute(&Option::setSelectedAttribute)},
                                        {"selectedimage", imageAttribute(&Option::setSelectedImage)},
                                        {"selectedhotimage", imageAttribute(&Option::setSelectedHotImage)},
                                        {"selectedpushedimage", imageAttribute(&Option::setSelectedPushedImage)},
                                        {"selectedtextcolor", colorAttribute(&Option::setSelectedTextColor)},
                                        {"selectedbkcolor", colorAttribute(&Option::setSelectedBkColor)},
                                    });
  return table;
}

void Option::setGroup(std::string_view group) { group_ = std::string(group); }

void Option::setSelectedAttribute(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  if (selected) clearGroup();
  invalidate();
}

void Option::clearGroup() {
  // The others are found through the window, so before the option has one this changes nothing.
  if (group_.empty() || !window()) return;
  window()->forEachControl([this](Control& control) {
    auto* other = dynamic_cast<Option*>(&control);
    if (other && other != this && other->group_ == group_ && other->selected_) {
      other->selected_ = false;
      other->invalidate();
    }
  });
}

void Option::setSelected(bool selected) {
  if (!selected && !selected_) return;
  const bool changed = selected_ != selected;
  selected_ = selected;
  if (selected) clearGroup();
  if (changed) invalidate();
  // Raised last, so listeners find this option's new state stored and its group already cleared.
  notify("selectchanged", selected ? 1 : 0);
}

void Option::setSelectedTextColor(uint32_t color) {
  if (selectedTextColor_ == color) return;
  selectedTextColor_ = color;
  invalidate();
}

void Option::setSelectedBkColor(uint32_t color) {
  if (selectedBkColor_ == color) return;
  selectedBkColor_ = color;
  invalidate();
}

void Option::activate() {
  notify("click");
  if (!group_.empty()) {
    setSelected(true);
  } else {
    // Reads the state after the click listeners have run: if one of them selects an unselected
    // option, this clears it again.
    setSelected(!selected_);
  }
}

void Option::paintBackground(cairo_t* cr) {
  Button::paintBackground(cr);
  // The top byte is alpha; at 0, the default, no colour is laid over Button's background.
  if (selected_ && (selectedBkColor_ >> 24)) {
    setSourceArgb(cr, selectedBkColor_);
    cairo_rectangle(cr, rect().left, rect().top, rect().width(), rect().height());
    cairo_fill(cr);
  }
}

void Option::paintStatusImage(cairo_t* cr) {
  if (!selected_) {
    Button::paintStatusImage(cr);
    return;
  }
  if (!isEnabled()) {
    // The selected image comes before the disabled one, so a disabled option still shows that it
    // is selected.
    drawFirst(cr, {&selectedImage_, &disabledImage_, &normalImage_});
  } else if (isPushed() && isHot()) {
    drawFirst(cr, {&selectedPushedImage_, &selectedHotImage_, &selectedImage_, &normalImage_});
  } else if (isHot()) {
    drawFirst(cr, {&selectedHotImage_, &selectedImage_, &normalImage_});
  } else {
    drawFirst(cr, {&selectedImage_, &normalImage_});
  }
  // Goes to Label and past Button, whose own state image belongs to the unselected look.
  Label::paintStatusImage(cr);
}

uint32_t Option::currentTextColor() const {
  // A colour of 0 counts as not set and leaves the choice to Button.
  if (selected_ && isEnabled() && selectedTextColor_) return selectedTextColor_;
  return Button::currentTextColor();
}

} // namespace zk::kit
