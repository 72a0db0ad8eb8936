/*
 * Keeps an ordered list of child controls, gives them rectangles, paints them and finds the one
 * under a point. Changes to children or settings only ask the window for a new layout; the placing
 * happens in relayout, reached from setRect and setScrollY. Scrolling moves the children's real
 * rectangles, so painting and hit testing need no offset of their own. The optional scroll bar is
 * held apart from the child list, so attaching, painting and hit testing each handle it
 * separately.
 */
#include "kit/container.h"

#include "kit/scroll_bar.h"

namespace zk::kit {

Container::Container() = default;
Container::~Container() = default;

const AttributeTable& Container::classAttributes() {
  static const AttributeTable table(&Control::classAttributes(),
                                    {
                                        {"inset", rectAttribute(&Container::setInset)},
                                        {"childpadding", intAttribute(&Container::setChildPadding)},
                                        {"childalign", checkedAttribute(&Container::setChildAlign)},
                                        {"childvalign", checkedAttribute(&Container::setChildVAlign)},
                                        {"vscrollbar", boolAttribute(&Container::setVScrollBar)},
                                        {"hscrollbar", boolAttribute(&Container::setHScrollBar)},
                                    });
  return table;
}

// Parent and window are set before childAdded runs, so an override of that hook sees a child that
// is already linked and in the list.
void Container::add(std::unique_ptr<Control> child) {
  child->setParent(this);
  child->attachWindow(window());
  children_.push_back(std::move(child));
  childAdded(children_.back().get());
  invalidateLayout();
}

bool Container::setChildAlign(std::string_view align) {
  const int value = align == "left" ? 0 : align == "center" ? 1 : align == "right" ? 2 : -1;
  if (value < 0) return false;
  childAlign_ = value;
  invalidateLayout();
  return true;
}

bool Container::setChildVAlign(std::string_view align) {
  const int value = align == "top" ? 0 : (align == "vcenter" || align == "center") ? 1 : align == "bottom" ? 2 : -1;
  if (value < 0) return false;
  childVAlign_ = value;
  invalidateLayout();
  return true;
}

// With 100 available and an extent of 40, the centre offset is 30 and the end offset 60. A child
// larger than the space gets a negative offset: 40 available and an extent of 100 centre at -30.
int Container::alignOffset(int alignment, int available, int extent) {
  if (alignment == 1) return (available - extent) / 2;
  if (alignment == 2) return available - extent;
  return 0;
}

std::unique_ptr<Control> Container::take(int index) {
  if (index < 0 || index >= count()) return nullptr;
  // The pointer is moved out first, so erase removes an empty slot instead of destroying the
  // control.
  auto child = std::move(children_[static_cast<size_t>(index)]);
  children_.erase(children_.begin() + index);
  child->setParent(nullptr);
  invalidateLayout();
  return child;
}

Control* Container::childAt(int index) const {
  if (index < 0 || index >= count()) return nullptr;
  return children_[static_cast<size_t>(index)].get();
}

int Container::indexOf(const Control* child) const {
  for (int i = 0; i < count(); ++i) {
    if (children_[static_cast<size_t>(i)].get() == child) return i;
  }
  return -1;
}

void Container::attachWindow(WindowCore* window) {
  Control::attachWindow(window);
  if (vscroll_) vscroll_->attachWindow(window);
  for (auto& child : children_) child->attachWindow(window);
}

Control* Container::findByName(std::string_view name) {
  if (Control* self = Control::findByName(name)) return self;
  for (auto& child : children_) {
    if (Control* found = child->findByName(name)) return found;
  }
  return nullptr;
}

void Container::setInset(const Rect& inset) {
  if (inset_ == inset) return;
  inset_ = inset;
  invalidateLayout();
}

void Container::setChildPadding(int padding) {
  if (childPadding_ == padding) return;
  childPadding_ = padding;
  invalidateLayout();
}

void Container::setVScrollBar(bool enabled) {
  if (enabled == (vscroll_ != nullptr)) return;
  if (enabled) {
    vscroll_ = std::make_unique<ScrollBar>(this);
    // The bar is not in children_, so the loop in attachWindow that serves the children would not
    // hand it the window.
    vscroll_->attachWindow(window());
  } else {
    vscroll_.reset();
    scrollY_ = 0;
  }
  invalidateLayout();
}

void Container::setScrollY(int y) {
  y = std::clamp(y, 0, scrollRange_);
  if (y == scrollY_) return;
  scrollY_ = y;
  relayout();
  invalidate();
}

void Container::setRect(const Rect& rect) {
  Control::setRect(rect);
  // Runs even when the rectangle is unchanged, because a new layout may follow from a child, inset
  // or padding change alone.
  relayout();
}

void Container::relayout() {
  const Rect& rect = Control::rect();
  Rect area = rect.deflated(inset_);
  if (!vscroll_) {
    layoutChildren(area);
    layoutFloats();
    return;
  }
  // The first pass measures at full width. If the children overflow, the bar's width is taken off
  // and they are measured again, since narrower children may need more height. With a height of
  // 300 and 500 needed, the range is 200; if the narrower pass needs 520, it becomes 220, and an
  // old scrollY_ of 250 is clamped to 220. A last pass then places the children 220 higher.
  int needed = layoutChildren(area);
  scrollRange_ = std::max(0, needed - area.height());
  Rect bar{};
  if (scrollRange_ > 0) {
    bar = {area.right - vscroll_->barWidth(), area.top, area.right, area.bottom};
    area.right = bar.left;
    needed = layoutChildren(area);
    scrollRange_ = std::max(0, needed - area.height());
  }
  scrollY_ = std::clamp(scrollY_, 0, scrollRange_);
  if (scrollY_ != 0) layoutChildren(area.translated(0, -scrollY_));
  vscroll_->setRect(bar);
  vscroll_->setShownByParent(scrollRange_ > 0);
  layoutFloats();
}

// An area of 0,0,200,100 with padding 10,5,10,5 leaves 10,5,190,95. A fixed width of 50 then pulls
// the right edge to 60; a fixed size of zero or less keeps the stretched edge.
Rect Container::placeInArea(Control& child, const Rect& area) {
  Rect r = area.deflated(child.padding());
  if (child.fixedWidth() > 0) r.right = r.left + child.fixedWidth();
  if (child.fixedHeight() > 0) r.bottom = r.top + child.fixedHeight();
  child.setRect(r);
  return r;
}

int Container::layoutChildren(const Rect& area) {
  for (auto& child : children_) {
    if (!child->isVisible() || child->isFloat()) continue;
    placeInArea(*child, area);
  }
  // Answering the area's own height makes the range in relayout zero, so nothing scrolls unless a
  // subclass overrides this.
  return area.height();
}

void Container::layoutFloats() {
  const Rect& rect = Control::rect();
  for (auto& child : children_) {
    if (!child->isVisible() || !child->isFloat()) continue;
    Rect r = child->pos().translated(rect.left, rect.top);
    if (child->fixedWidth() > 0) r.right = r.left + child->fixedWidth();
    if (child->fixedHeight() > 0) r.bottom = r.top + child->fixedHeight();
    child->setRect(r);
  }
}

void Container::paint(cairo_t* cr, const Rect& dirty) {
  if (!isVisible() || rect().intersected(dirty).empty()) return;
  Control::paint(cr, dirty);
  cairo_save(cr);
  const Rect inner = rect().deflated(inset_);
  cairo_rectangle(cr, rect().left, rect().top, rect().width(), rect().height());
  cairo_clip(cr);
  const Rect clip = dirty.intersected(rect());
  // The children that scroll stay inside the inner area.
  cairo_save(cr);
  if (vscroll_) {
    cairo_rectangle(cr, inner.left, inner.top, inner.width(), inner.height());
    cairo_clip(cr);
  }
  for (auto& child : children_) {
    if (!child->isFloat()) child->paint(cr, clip);
  }
  cairo_restore(cr);
  for (auto& child : children_) {
    if (child->isFloat()) child->paint(cr, clip);
  }
  if (vscroll_) vscroll_->paint(cr, clip);
  cairo_restore(cr);
}

Control* Container::hitTest(Point p) {
  if (!isVisible() || !rect().contains(p)) return nullptr;
  // The bar is painted last, on top of everything, so it is asked first.
  if (vscroll_) {
    if (Control* hit = vscroll_->hitTest(p)) return hit;
  }
  // Floating children lie on top; later children over earlier ones.
  for (int pass = 0; pass < 2; ++pass) {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
      if ((*it)->isFloat() != (pass == 0)) continue;
      if (Control* hit = (*it)->hitTest(p)) return hit;
    }
  }
  // The children were asked before this control's own mouse setting, so a container that ignores
  // the mouse still lets them be hit.
  return Control::hitTest(p);
}

bool Container::onWheel(Point p, int steps) {
  if (vscroll_ && scrollRange_ > 0) {
    const int before = scrollY_;
    setScrollY(scrollY_ + steps * vscroll_->lineSize());
    // At either end of the range the clamp leaves the position as it was, and the wheel step is
    // reported as not consumed.
    if (scrollY_ != before) return true;
  }
  (void)p;
  return false;
}

} // namespace zk::kit
