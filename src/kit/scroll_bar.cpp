/*
 * Draws a vertical scroll bar and turns mouse input into scroll positions of its owner. The
 * position is not stored here: thumbRect works it out from the owner's scrollY and scrollRange on
 * each call, so painting and hit tests agree. A press scrolls by a line or a page or starts a
 * drag, moves then scroll relative to where the drag began, and the release ends it. Images sit in
 * a table by part and state, filled through generated attribute names.
 */
#include "kit/scroll_bar.h"

#include "kit/cairo_handles.h"
#include "kit/container.h"

namespace zk::kit {

namespace {

// The order here and in kStates must match the enums Part and State, because one index serves both
// the name and the slot in images_.
constexpr const char* kParts[] = {"button1", "button2", "thumb", "rail", "bk"};
constexpr const char* kStates[] = {"normal", "hot", "pushed", "disabled"};

AttributeSetter partImage(std::string attribute) {
  // Captures the name by value, since the setter stays in a static table long after the loop's
  // string is gone. The cast relies on the table being applied to scroll bars alone.
  return [attribute](Control& control, std::string_view value) {
    return static_cast<ScrollBar&>(control).setPartImage(attribute, value);
  };
}

std::map<std::string, AttributeSetter, std::less<>> scrollBarSetters() {
  std::map<std::string, AttributeSetter, std::less<>> setters{
      {"linesize", intAttribute(&ScrollBar::setLineSize)},
      {"showbutton1", boolAttribute(&ScrollBar::setShowButton1)},
      {"showbutton2", boolAttribute(&ScrollBar::setShowButton2)},
      {"hor", boolAttribute(&ScrollBar::setHorizontal)},
  };
  // Five parts in four states give 20 attributes, such as "thumbhotimage".
  for (const char* part : kParts) {
    for (const char* state : kStates) {
      const std::string attribute = std::string(part) + state + "image";
      setters.emplace(attribute, partImage(attribute));
    }
  }
  return setters;
}

} // namespace

ScrollBar::ScrollBar(Container* owner) : owner_(owner) { setParent(owner); }

const AttributeTable& ScrollBar::classAttributes() {
  static const AttributeTable table(&Control::classAttributes(), scrollBarSetters());
  return table;
}

bool ScrollBar::setPartImage(std::string_view attribute, std::string_view value) {
  // Returns false both for a name that matches no slot and for a value the slot does not accept.
  for (int part = 0; part < partCount; ++part) {
    if (!attribute.starts_with(kParts[part])) continue;
    for (int state = 0; state < stateCount; ++state) {
      if (attribute == std::string(kParts[part]) + kStates[state] + "image") {
        if (!images_[part][state].assign(value)) return false;
        invalidate();
        return true;
      }
    }
  }
  return false;
}

void ScrollBar::setShowButton1(bool show) {
  showButton1_ = show;
  invalidate();
}

void ScrollBar::setShowButton2(bool show) {
  showButton2_ = show;
  invalidate();
}

Rect ScrollBar::partRect(Part part) const {
  const Rect& r = rect();
  // The end buttons are squares with the bar's width as their side.
  const int button = r.width();
  switch (part) {
  case button1: return showButton1_ ? Rect{r.left, r.top, r.right, r.top + button} : Rect{};
  case button2: return showButton2_ ? Rect{r.left, r.bottom - button, r.right, r.bottom} : Rect{};
  case thumb:
  // The rail has no place of its own; paintPart centres its image within the thumb.
  case rail: return thumbRect();
  default: return r;
  }
}

Rect ScrollBar::thumbRect() const {
  const Rect& r = rect();
  Rect track = r;
  if (showButton1_) track.top += r.width();
  if (showButton2_) track.bottom -= r.width();
  if (!owner_ || track.empty()) return {};
  const int range = owner_->scrollRange();
  const int view = owner_->rect().deflated(owner_->inset()).height();
  // The thumb takes the share of the track that the view has of the whole content, but at least 16
  // pixels. A track of 200 with a view of 200 and a range of 600 gives 200 * 200 / 800 = 50.
  const int length = std::max(16, track.height() * view / std::max(1, view + range));
  const int travel = track.height() - length;
  // The rest of the track stands for the scroll range: with 150 left to travel, scrollY 300 of 600
  // puts the thumb 75 below the track's top.
  const int top = track.top + (range > 0 ? travel * owner_->scrollY() / range : 0);
  return {track.left, top, track.right, top + length};
}

void ScrollBar::paintPart(cairo_t* cr, Part part, const Rect& r) {
  if (r.empty()) return;
  // Disabled wins over pushed, and pushed over hot. Pushed applies to the thumb alone, during a
  // drag, while hot covers the whole bar.
  State state = !isEnabled() ? disabled : dragging_ && part == thumb ? pushed : hot_ ? hot : normal;
  const ImageAttribute* image = &images_[part][state];
  if (image->empty()) image = &images_[part][normal];
  if (image->empty()) {
    if (part == thumb) {
      setSourceArgb(cr, 0x80808080);
      cairo_rectangle(cr, r.left + 1, r.top, r.width() - 2, r.height());
      cairo_fill(cr);
    }
    return;
  }
  if (part == rail) {
    // The rail is a small mark centred on the thumb.
    Rect center = r;
    if (const auto& source = image->spec.source) {
      const int h = source->height();
      // A source 10 high on a thumb of 50 starts (50 - 10) / 2 = 20 below the thumb's top.
      center.top = r.top + (r.height() - h) / 2;
      center.bottom = center.top + h;
    }
    // Works on a copy, so the stored image keeps its spec; dest is relative to the bar's corner,
    // hence the subtractions.
    ImageAttribute placed = *image;
    placed.spec.dest = Rect{center.left - rect().left, center.top - rect().top, center.right - rect().left,
                            center.bottom - rect().top};
    drawImage(cr, placed);
    return;
  }
  ImageAttribute placed = *image;
  placed.spec.dest = Rect{r.left - rect().left, r.top - rect().top, r.right - rect().left, r.bottom - rect().top};
  drawImage(cr, placed);
}

void ScrollBar::paintStatusImage(cairo_t* cr) {
  // Back to front: the thumb covers the track, and the rail mark lies on the thumb.
  paintPart(cr, bk, rect());
  paintPart(cr, button1, partRect(button1));
  paintPart(cr, button2, partRect(button2));
  paintPart(cr, thumb, partRect(thumb));
  paintPart(cr, rail, partRect(rail));
}

void ScrollBar::onMouseEnter() {
  hot_ = true;
  invalidate();
}

void ScrollBar::onMouseLeave() {
  hot_ = false;
  invalidate();
}

void ScrollBar::onMousePress(Point p, MouseButton) {
  if (!owner_) return;
  if (partRect(button1).contains(p)) {
    owner_->setScrollY(owner_->scrollY() - lineSize_);
  } else if (partRect(button2).contains(p)) {
    owner_->setScrollY(owner_->scrollY() + lineSize_);
  } else if (thumbRect().contains(p)) {
    dragging_ = true;
    // Keeps the pointer and scroll position of the press, from which onMouseMove computes.
    dragStartY_ = p.y;
    dragStartScroll_ = owner_->scrollY();
  } else {
    // A press on the track pages towards it.
    const int page = owner_->rect().height();
    // A page is the owner's full height, without taking off its inset as thumbRect does.
    owner_->setScrollY(owner_->scrollY() + (p.y < thumbRect().top ? -page : page));
  }
  invalidate();
}

void ScrollBar::onMouseMove(Point p) {
  if (!dragging_ || !owner_) return;
  const Rect thumbNow = thumbRect();
  Rect track = rect();
  const int travel =
      track.height() - thumbNow.height() - (showButton1_ ? track.width() : 0) - (showButton2_ ? track.width() : 0);
  if (travel <= 0) return;
  // Counts from the start of the drag, so rounding does not add up over many moves. With a travel
  // of 150 and a range of 600, 10 pixels scroll by 40.
  owner_->setScrollY(dragStartScroll_ + (p.y - dragStartY_) * owner_->scrollRange() / travel);
}

void ScrollBar::onMouseRelease(Point, bool) {
  dragging_ = false;
  invalidate();
}

} // namespace zk::kit
