/*
 * Shows one of its list items in a closed box and keeps that item's index in selected_. Keys, the
 * wheel and outside code change it through selectItem, which repaints and raises the event;
 * childAdded sets it directly, so filling the combo raises none. The children are never laid out
 * or painted here: opening the list is left to the window, and dropBox_ and itemStyle_ hold
 * settings for its look.
 */
#include "kit/combo.h"

#include <gdk/gdkkeysyms.h>

#include "kit/cairo_handles.h"
#include "kit/list_label_element.h"
#include "kit/window_core.h"

namespace zk::kit {

// Opaque white is the starting background of the drop-down box; a bkcolor given through setDropBox
// comes later and replaces it.
Combo::Combo() { dropBox_.setBkColor(0xFFFFFFFF); }

const AttributeTable& Combo::classAttributes() {
  static const AttributeTable table(&Container::classAttributes(),
                                    {
                                        {"textpadding", rectAttribute(&Combo::setTextPadding)},
                                        {"font", intAttribute(&Combo::setFont)},
                                        {"textcolor", colorAttribute(&Combo::setTextColor)},
                                        {"normalimage", imageAttribute(&Combo::setNormalImage)},
                                        {"hotimage", imageAttribute(&Combo::setHotImage)},
                                        {"pushedimage", imageAttribute(&Combo::setPushedImage)},
                                        {"focusedimage", imageAttribute(&Combo::setFocusedImage)},
                                        {"disabledimage", imageAttribute(&Combo::setDisabledImage)},
                                        {"dropboxsize", sizeAttribute(&Combo::setDropBoxSize)},
                                        {"dropbox", checkedAttribute(&Combo::setDropBox)},
                                        {"itemfont", intAttribute(&Combo::setItemFont)},
                                        {"itemalign", checkedAttribute(&Combo::setItemAlign)},
                                        {"itemtextpadding", rectAttribute(&Combo::setItemTextPadding)},
                                        {"itemtextcolor", colorAttribute(&Combo::setItemTextColor)},
                                        {"itembkcolor", colorAttribute(&Combo::setItemBkColor)},
                                        {"itemselectedtextcolor", colorAttribute(&Combo::setItemSelectedTextColor)},
                                        {"itemselectedbkcolor", colorAttribute(&Combo::setItemSelectedBkColor)},
                                        {"itemhottextcolor", colorAttribute(&Combo::setItemHotTextColor)},
                                        {"itemhotbkcolor", colorAttribute(&Combo::setItemHotBkColor)},
                                        {"itemdisabledtextcolor", colorAttribute(&Combo::setItemDisabledTextColor)},
                                        {"itemlinecolor", colorAttribute(&Combo::setItemLineColor)},
                                        {"itemshowhtml", boolAttribute(&Combo::setItemShowHtml)},
                                    });
  return table;
}

// Answers true for an unchanged text without assigning it again; a refused text answers false and
// asks for no repaint.
bool Combo::setImage(ImageAttribute& slot, std::string_view image) {
  if (slot.text == image) return true;
  if (!slot.assign(image)) return false;
  invalidate();
  return true;
}

bool Combo::setDropBox(std::string_view attributes) {
  const auto pairs = parseAttributeList(attributes);
  if (!pairs) return false;
  // Pairs are applied one at a time, so those before a refused one stay in force although the
  // answer is false. A text that is no list at all changes nothing, as it is refused before this
  // loop.
  for (const auto& [name, value] : *pairs) {
    if (dropBox_.setAttribute(name, value) != AttributeResult::ok) return false;
  }
  return true;
}

void Combo::setTextPadding(const Rect& padding) {
  if (textPadding_ == padding) return;
  textPadding_ = padding;
  invalidate();
}

void Combo::setFont(int font) {
  if (font_ == font) return;
  font_ = font;
  invalidate();
}

void Combo::setTextColor(uint32_t color) {
  if (textColor_ == color) return;
  textColor_ = color;
  invalidate();
}

bool Combo::setItemAlign(std::string_view align) {
  // The comparison is case-sensitive, and a refused word leaves the previous alignment as it was.
  if (align == "left") {
    itemStyle_.align = HAlign::left;
  } else if (align == "center") {
    itemStyle_.align = HAlign::center;
  } else if (align == "right") {
    itemStyle_.align = HAlign::right;
  } else {
    return false;
  }
  return true;
}

// An item marked as selected takes over whenever it is added, so the last marked one wins;
// otherwise the first list item is chosen. Adding A, then B marked, then C moves selected_ from -1
// to 0, to 1, and leaves it at 1.
void Combo::childAdded(Control* child) {
  auto* element = dynamic_cast<ListLabelElement*>(child);
  if (element && element->isSelectedAttribute()) selected_ = indexOf(child);
  if (selected_ < 0 && element) selected_ = 0;
}

// A child of another type gives null, which callers use as the test for "no item here".
ListLabelElement* Combo::item(int index) const { return dynamic_cast<ListLabelElement*>(childAt(index)); }

bool Combo::selectItem(int index) {
  if (!item(index)) return false;
  // Choosing the current item again succeeds without an event, so handlers hear of real changes
  // alone.
  if (index == selected_) return true;
  const int old = selected_;
  selected_ = index;
  invalidate();
  // selected_ is already updated at this point, so a handler that asks currentSelection gets the
  // new index, the same as the first number passed.
  notify("itemselect", selected_, old);
  return true;
}

int Combo::nextVisible(int index, int step) const {
  // The search begins one step beyond index and does not wrap around. With item 2 hidden, going
  // down from 1 gives 3. From -1, going down starts at item 0 and going up ends at once. step must
  // not be 0, or the loop could stay on one index for good.
  for (int i = index + step; i >= 0 && i < count(); i += step) {
    if (item(i) && item(i)->isVisible()) return i;
  }
  return -1;
}

Control* Combo::hitTest(Point p) {
  // Items are shown in the drop-down box, never inside the control.
  return Control::hitTest(p);
}

void Combo::onMouseEnter() {
  hot_ = true;
  invalidate();
}

void Combo::onMouseLeave() {
  hot_ = false;
  invalidate();
}

void Combo::onMousePress(Point, MouseButton button) {
  // The list belongs to the window, so a combo that is not in one ignores the press.
  if (button != MouseButton::left || !isEnabled() || !window()) return;
  window()->openDropList(this);
}

bool Combo::onKey(unsigned keyval, std::string_view) {
  if (!isEnabled()) return false;
  // Space or Enter opens the list (and closes it again), as a click does.
  if (keyval == GDK_KEY_space || keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter) {
    if (window()) window()->openDropList(this);
    // Without a window nothing was opened, and the key is reported as not handled.
    return window() != nullptr;
  }
  int next = -1;
  if (keyval == GDK_KEY_Up) next = nextVisible(selected_, -1);
  if (keyval == GDK_KEY_Down) next = nextVisible(selected_, 1);
  if (next >= 0) selectItem(next);
  // Up and Down count as handled even at the ends of the list, where the selection stays put.
  return keyval == GDK_KEY_Up || keyval == GDK_KEY_Down;
}

bool Combo::onWheel(Point, int steps) {
  if (!isEnabled()) return false;
  // Just the sign of steps matters: a turn of 3 moves the selection by one visible item, the same
  // as a turn of 1.
  const int next = nextVisible(selected_, steps > 0 ? 1 : -1);
  if (next >= 0) selectItem(next);
  return true;
}

// The items are laid out by the drop-down box, not inside the control.
void Combo::setRect(const Rect& rect) { Control::setRect(rect); }

void Combo::paintPlainFrame(cairo_t* cr) const {
  const Rect& r = rect();
  setSourceArgb(cr, 0xFF9A9A9A);
  cairo_set_line_width(cr, 1);
  // Cairo centres a line on its path, so the half pixel makes a line of width 1 cover whole
  // pixels. A box from 10 to 110 is stroked from 10.5 to 109.5 and fills pixels 10 to 109, inside
  // the control.
  cairo_rectangle(cr, r.left + 0.5, r.top + 0.5, r.width() - 1, r.height() - 1);
  cairo_stroke(cr);
  // The arrow is a triangle 8 wide and 5 high that ends 6 pixels from the right edge; starting 2
  // above the middle centres it roughly. It uses the frame's colour, still set as the source.
  const double x = r.right - 14;
  const double y = r.top + r.height() / 2.0 - 2;
  cairo_move_to(cr, x, y);
  cairo_line_to(cr, x + 8, y);
  cairo_line_to(cr, x + 4, y + 5);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void Combo::paint(cairo_t* cr, const Rect& dirty) {
  if (!isVisible() || rect().intersected(dirty).empty()) return;
  // Calls Control's paint and not Container's, so the items are not drawn inside the closed box.
  Control::paint(cr, dirty);
  cairo_save(cr);
  // Keeps images and long text within the control; the save above and the restore at the end stop
  // this clip from reaching whatever is painted next.
  cairo_rectangle(cr, rect().left, rect().top, rect().width(), rect().height());
  cairo_clip(cr);
  // The pushed look follows the open list, not a held mouse button, so it lasts until the window
  // names another owner or none.
  const bool open = window() && window()->dropListOwner() == this;
  const ImageAttribute* state = !isEnabled() ? &disabledImage_
                                : open       ? &pushedImage_
                                : hot_       ? &hotImage_
                                             : &normalImage_;
  // Falls back step by step: the image of the state, then the normal image, then the plain frame.
  // A hot combo without a hot image therefore looks normal, and one without any images still gets
  // a frame and an arrow.
  if (state->empty() || !drawImage(cr, *state)) {
    if (normalImage_.empty() || !drawImage(cr, normalImage_)) paintPlainFrame(cr);
  }
  // With nothing selected, or when the index names no list item, the box stays without text.
  if (ListLabelElement* shown = item(selected_)) {
    TextStyle style;
    style.fonts = window() ? &window()->fonts() : nullptr;
    // Fonts are numbered from 0, so a negative number means "not set" and the item's font applies.
    // For colours 0 plays that part.
    style.font = font_ >= 0 ? font_ : shown->font();
    // The first colour set wins: the combo's own, the item's, the window's default, and opaque
    // black when there is no window.
    style.color = textColor_           ? textColor_
                  : shown->textColor() ? shown->textColor()
                  : window()           ? window()->defaultTextColor()
                                       : 0xFF000000;
    style.markup = itemStyle_.showHtml;
    style.valign = VAlign::center;
    TextLayout(shown->text(), style, rect().deflated(textPadding_)).paint(cr);
  }
  cairo_restore(cr);
}

} // namespace zk::kit
