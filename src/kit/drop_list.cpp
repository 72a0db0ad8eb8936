/*
 * Works out where a combo's open list goes and which rows it shows, and paints them. The
 * constructor collects the combo indices of the visible items, sizes the list and picks a side of
 * the combo; scroll_ is the first row shown. Rows count positions in items_, while itemRect,
 * itemAt and scrollTo speak in the combo's own indices. Items and style are read through the combo
 * while painting, so it must outlive the list.
 */
#include "kit/drop_list.h"

#include "kit/cairo_handles.h"
#include "kit/combo.h"
#include "kit/list_label_element.h"
#include "kit/text_layout.h"
#include "kit/window_core.h"

namespace zk::kit {

DropList::DropList(Combo& combo, Size client) : combo_(combo) {
  for (int i = 0; i < combo.count(); ++i) {
    ListLabelElement* item = combo.item(i);
    if (!item || !item->isVisible()) continue;
    items_.push_back(i);
    // All rows share one height, so the last visible item with a fixed height decides it.
    if (item->fixedHeight() > 0) itemHeight_ = item->fixedHeight();
  }
  const Rect& inset = combo.dropBox().inset();
  // The extra 2 is the one-pixel frame at top and bottom, which listArea takes off again: 5 rows
  // of 24 with no inset give 122.
  int height = static_cast<int>(items_.size()) * itemHeight_ + inset.top + inset.bottom + 2;
  const Size wanted = combo.dropBoxSize();
  if (wanted.height > 0) height = std::min(height, wanted.height);
  const Rect& anchor = combo.rect();
  const int width = wanted.width > 0 ? wanted.width : anchor.width();
  const int below = client.height - anchor.bottom;
  const int above = anchor.top;
  // With a client height of 400 and the combo from 300 to 330, 70 remain below and 300 above, so a
  // height of 122 opens upward from 178. If neither side is tall enough, the larger one is used
  // and the list is cut to fit.
  if (height <= below || below >= above) {
    rect_ = Rect::fromSize(anchor.left, anchor.bottom, width, std::min(height, below));
  } else {
    const int h = std::min(height, above);
    rect_ = Rect::fromSize(anchor.left, anchor.top - h, width, h);
  }
  // Comes last because scrollTo derives the number of rows from rect_.
  scrollTo(combo.currentSelection());
}

Rect DropList::listArea() const { return rect_.deflated(combo_.dropBox().inset()).deflated({1, 1, 1, 1}); }

Rect DropList::itemRect(int index) const {
  const Rect area = listArea();
  for (size_t row = 0; row < items_.size(); ++row) {
    if (items_[row] != index) continue;
    const int shown = static_cast<int>(row) - scroll_;
    const Rect r = Rect::fromSize(area.left, area.top + shown * itemHeight_, area.width(), itemHeight_);
    // Only rows that fit completely get a rectangle; paint skips the others.
    if (shown < 0 || r.bottom > area.bottom) return {};
    return r;
  }
  return {};
}

int DropList::itemAt(Point p) const {
  const Rect area = listArea();
  if (!area.contains(p)) return -1;
  // With rows of 24 and scroll_ at 2, a point 50 below the top falls in the third shown row, which
  // is row 4. The check above keeps the difference from being negative.
  const size_t row = static_cast<size_t>((p.y - area.top) / itemHeight_ + scroll_);
  return row < items_.size() ? items_[row] : -1;
}

bool DropList::scroll(int steps) {
  const int rows = std::max(1, listArea().height() / itemHeight_);
  const int last = std::max(0, static_cast<int>(items_.size()) - rows);
  const int next = std::clamp(scroll_ + steps, 0, last);
  if (next == scroll_) return false;
  scroll_ = next;
  return true;
}

void DropList::scrollTo(int index) {
  const int rows = std::max(1, listArea().height() / itemHeight_);
  for (size_t row = 0; row < items_.size(); ++row) {
    if (items_[row] != index) continue;
    const int r = static_cast<int>(row);
    // Moves as little as needed: with 5 rows shown from row 0, row 7 sets scroll_ to 3, which
    // shows rows 3 to 7.
    if (r < scroll_) scroll_ = r;
    if (r >= scroll_ + rows) scroll_ = r - rows + 1;
  }
}

void DropList::paint(cairo_t* cr) const {
  const Container& box = combo_.dropBox();
  const ComboItemStyle& style = combo_.itemStyle();
  WindowCore* window = combo_.window();
  cairo_save(cr);
  cairo_rectangle(cr, rect_.left, rect_.top, rect_.width(), rect_.height());
  cairo_clip(cr);
  setSourceArgb(cr, box.bkColor() ? box.bkColor() : 0xFFFFFFFF);
  cairo_paint(cr);
  for (size_t row = 0; row < items_.size(); ++row) {
    const int index = items_[row];
    const Rect r = itemRect(index);
    if (r.empty()) continue;
    ListLabelElement* item = combo_.item(index);
    const bool selected = index == combo_.currentSelection();
    const bool hot = index == hot_;
    const uint32_t bk = selected ? style.selectedBkColor : hot ? style.hotBkColor : style.bkColor;
    if (bk >> 24) {
      setSourceArgb(cr, bk);
      cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
      cairo_fill(cr);
    }
    if (style.lineColor >> 24) {
      setSourceArgb(cr, style.lineColor);
      cairo_rectangle(cr, r.left, r.bottom - 1, r.width(), 1);
      cairo_fill(cr);
    }
    // Zero counts as not set, so the first colour present wins, from the selected and hot states
    // through style, item and combo to the window.
    uint32_t color = selected && style.selectedTextColor ? style.selectedTextColor
                     : hot && style.hotTextColor         ? style.hotTextColor
                     : style.textColor                   ? style.textColor
                     : item->textColor()                 ? item->textColor()
                     : combo_.textColor()                ? combo_.textColor()
                     : window                            ? window->defaultTextColor()
                                                         : 0xFF000000;
    TextStyle text;
    text.fonts = window ? &window->fonts() : nullptr;
    text.font = style.font >= 0 ? style.font : item->font() >= 0 ? item->font() : combo_.font();
    text.color = color;
    text.markup = style.showHtml;
    text.align = style.align;
    text.valign = VAlign::center;
    TextLayout(item->text(), text, r.deflated(style.textPadding)).paint(cr);
  }
  cairo_restore(cr);
  // The frame: the drop box's border, else a thin grey line.
  const uint32_t frame = box.borderColor() ? box.borderColor() : 0xFF9A9A9A;
  setSourceArgb(cr, frame);
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, rect_.left + 0.5, rect_.top + 0.5, rect_.width() - 1, rect_.height() - 1);
  cairo_stroke(cr);
}

} // namespace zk::kit
