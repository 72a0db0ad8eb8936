/*
 * Runs the control tree of one window: adopts a built layout, lays it out on demand, paints it and
 * routes input. Changes only mark the layout dirty; painting and the handlers that hit-test call
 * ensureLayout first, so they work on current rectangles. Input shares the pointers hot_,
 * captured_ and focus_ and the open drop list, which lies outside the tree and is asked before it.
 * These pointers own nothing, so forgetControl has to be called before a control they may name is
 * gone.
 */
#include "kit/window_core.h"

#include <gdk/gdkkeysyms.h>

#include "kit/combo.h"
#include "kit/container.h"
#include "kit/edit.h"
#include "kit/host.h"
#include "kit/label.h"
#include "kit/layout_builder.h"
#include "kit/window_shape.h"

namespace zk::kit {

namespace {

// Visits a parent before its children. The control is used again after visit returns, so visit
// must not destroy it.
void visitTree(Control& control, const std::function<void(Control&)>& visit) {
  visit(control);
  if (!control.isContainer()) return;
  auto& container = static_cast<Container&>(control);
  for (int i = 0; i < container.count(); ++i) visitTree(*container.childAt(i), visit);
}

// A control counts as inside itself, and a null control is inside nothing.
bool isInside(const Control* control, const Control* ancestor) {
  for (const Control* c = control; c; c = c->parent()) {
    if (c == ancestor) return true;
  }
  return false;
}

} // namespace

WindowCore::WindowCore(const SkinPackage* package) : images_(package) {}

WindowCore::~WindowCore() {
  // The list refers to a combo of the tree, so it goes while that combo still exists.
  dropList_.reset();
  // Controls going now must not call back into a half-destroyed core.
  if (root_) {
    visitTree(*root_, [](Control& c) { c.attachWindow(nullptr); });
  }
}

void WindowCore::adopt(BuiltLayout&& layout) {
  root_ = std::move(layout.root);
  // Attributes, fonts and size are in place before attachWindow, so a control that asks the core
  // while attaching gets the values of the new layout.
  spec_ = layout.window;
  fonts_ = std::move(layout.fonts);
  client_ = spec_.size;
  updateOutline();
  if (root_) root_->attachWindow(this);
  layoutDirty_ = true;
}

Control* WindowCore::findControl(std::string_view name) const {
  if (!root_ || name.empty()) return nullptr;
  return root_->findByName(name);
}

void WindowCore::forEachControl(const std::function<void(Control&)>& visit) const {
  if (root_) visitTree(*root_, visit);
}

void WindowCore::setDefaultTextColor(uint32_t color) {
  spec_.defaultTextColor = color;
  invalidate({0, 0, client_.width, client_.height});
}

void WindowCore::setDisabledTextColor(uint32_t color) {
  spec_.disabledTextColor = color;
  invalidate({0, 0, client_.width, client_.height});
}

void WindowCore::setClientSize(Size size) {
  if (client_ == size) return;
  client_ = size;
  updateOutline();
  // The box was placed for the old client size, so it is closed rather than moved.
  closeDropList();
  needLayout();
}

bool WindowCore::isOnScreen(const Control& control) const {
  return control.isVisibleInTree() && !control.rect().intersected({0, 0, client_.width, client_.height}).empty();
}

void WindowCore::updateOutline() {
  outline_.clear();
  if (hasRoundCorners(spec_.roundCorner)) outline_ = roundedWindowShape(client_, spec_.roundCorner);
}

void WindowCore::invalidate(const Rect& rect) {
  if (host_ && !rect.empty()) host_->invalidate(rect);
}

// Only marks the layout and asks for a repaint. Several changes in a row thus cost one layout,
// done by the next ensureLayout.
void WindowCore::needLayout() {
  layoutDirty_ = true;
  invalidate({0, 0, client_.width, client_.height});
}

void WindowCore::ensureLayout() {
  if (!layoutDirty_ || !root_) return;
  // A layout pass may change what needs laying out (a scroll bar appears);
  // a few passes settle it.
  for (int pass = 0; pass < 4 && layoutDirty_; ++pass) {
    // Cleared before the pass, so that a needLayout call made during it sets the flag again and
    // earns another pass.
    layoutDirty_ = false;
    // Containers place their children on every setRect, even an unchanged one.
    root_->setRect({0, 0, client_.width, client_.height});
  }
  // Drops a request still standing after the fourth pass; otherwise a tree that never settles
  // would be laid out again on each paint and input.
  layoutDirty_ = false;
  if (host_) host_->layoutChanged();
}

void WindowCore::addNotifyListener(NotifyListener* listener) { listeners_.push_back(listener); }

void WindowCore::removeNotifyListener(NotifyListener* listener) { std::erase(listeners_, listener); }

void WindowCore::sendNotify(Control* sender, std::string_view type, int64_t wParam, int64_t lParam) {
  Notification notification{std::string(type), sender, sender ? sender->name() : std::string(), wParam, lParam};
  // Listeners may add or remove listeners while being notified, so the loop runs over a copy. One
  // added meanwhile waits for the next notification, and one removed meanwhile is skipped by the
  // lookup in the live list.
  const auto listeners = listeners_;
  for (NotifyListener* listener : listeners) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) listener->notify(notification);
  }
}

void WindowCore::paint(cairo_t* cr, const Rect& dirty) {
  ensureLayout();
  cairo_save(cr);
  // Nothing is painted outside the round corners: those pixels stay as the
  // surface had them (clear in a rendered image), and the GTK host cuts them
  // off the window.
  if (!outline_.empty()) {
    // The bands are joined in one path before the clip. Clipping to them one by one would
    // intersect them and leave nothing.
    for (const Rect& band : outline_) cairo_rectangle(cr, band.left, band.top, band.width(), band.height());
    cairo_clip(cr);
  }
  // An opaque window starts white where no control paints; a transparent
  // one starts clear.
  cairo_save(cr);
  cairo_rectangle(cr, dirty.left, dirty.top, dirty.width(), dirty.height());
  // SOURCE replaces the pixels, so alpha 0 really clears them; the default operator would leave
  // the old ones. The inner save and restore keep this operator away from the controls.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, 1, 1, 1, spec_.bkTrans ? 0 : 1);
  cairo_fill(cr);
  cairo_restore(cr);
  if (root_) root_->paint(cr, dirty);
  paintFocusMark(cr);
  // Painted last, so that the box lies over the controls and the focus mark.
  if (dropList_) dropList_->paint(cr);
  cairo_restore(cr);
}

SurfacePtr WindowCore::render() {
  ensureLayout();
  // An empty client area still gives a surface of 1 by 1.
  SurfacePtr surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(client_.width, 1), std::max(client_.height, 1)));
  ContextPtr cr(cairo_create(surface.get()));
  paint(cr.get(), {0, 0, client_.width, client_.height});
  // Completes pending drawing, so the caller can read the pixels directly.
  cairo_surface_flush(surface.get());
  return surface;
}

bool WindowCore::renderToPng(const std::string& path) {
  return cairo_surface_write_to_png(render().get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

Control* WindowCore::hitTest(Point p) const { return root_ ? root_->hitTest(p) : nullptr; }

bool WindowCore::startsCaptionDrag(Point p) {
  ensureLayout();
  if (dropList_ || !spec_.inCaption(p, client_)) return false;
  // Looks at the hit control and its ancestors, so a plain label inside a control that is
  // interactive at p does not start a drag.
  for (Control* c = hitTest(p); c; c = c->parent()) {
    if (c->isInteractiveAt(p)) return false;
  }
  return true;
}

void WindowCore::setHot(Control* control) {
  if (hot_ == control) return;
  Control* old = hot_;
  // hot_ changes before the callbacks, so they already see the new state. It is read again after
  // onMouseLeave, because a handler that leads to forgetControl may have cleared it.
  hot_ = control;
  if (old) old->onMouseLeave();
  if (hot_) hot_->onMouseEnter();
}

void WindowCore::mouseMove(Point p) {
  ensureLayout();
  if (dropList_ && !captured_) {
    const int item = dropList_->itemAt(p);
    if (item != dropList_->hot()) {
      dropList_->setHot(item);
      invalidate(dropList_->rect());
    }
    // Over the box, no control underneath becomes hot or sees the move.
    if (dropList_->rect().contains(p)) {
      setHot(nullptr);
      return;
    }
  }
  Control* hit = hitTest(p);
  if (captured_) {
    // During a press only the pressed control can be hot: it cools when the pointer leaves it and
    // warms again on return. It gets the moves wherever the pointer is.
    setHot(hit == captured_ ? captured_ : nullptr);
    captured_->onMouseMove(p);
    return;
  }
  setHot(hit);
  if (hit) hit->onMouseMove(p);
}

void WindowCore::mousePress(Point p, MouseButton button) {
  ensureLayout();
  if (dropList_) {
    const bool inside = dropList_->rect().contains(p);
    const int item = dropList_->itemAt(p);
    // Taken now because closeDropList destroys the list; the combo itself belongs to the tree.
    Combo& combo = dropList_->combo();
    if (inside && button == MouseButton::left && item >= 0) {
      // Closed before the selection, so whatever selectItem sets off finds no open box.
      closeDropList();
      combo.selectItem(item);
      return;
    }
    if (inside) return;
    // A press outside closes the box and goes no further, as on a popup.
    closeDropList();
    if (combo.rect().contains(p)) return;
  }
  Control* hit = hitTest(p);
  setHot(hit);
  // The ring is invalidated while focus_ still names the control that wears it. With the flag off,
  // setFocus below no longer repaints rings.
  if (focusMark_) {
    focusMark_ = false;
    invalidate(focusMarkRect(focus_));
  }
  if (!hit) {
    setFocus(nullptr);
    return;
  }
  // A press on a control that takes no focus clears the focus, unless that control lies inside the
  // focused one.
  if (hit->isFocusable() && hit->isEnabled()) {
    setFocus(hit);
  } else if (focus_ && !isInside(hit, focus_)) {
    setFocus(nullptr);
  }
  // Set before the handler runs, so a handler that leads to cancelPress or forgetControl can still
  // end the capture.
  captured_ = hit;
  hit->onMousePress(p, button);
}

void WindowCore::mouseRelease(Point p, MouseButton) {
  ensureLayout();
  Control* target = captured_;
  captured_ = nullptr;
  if (!target) return;
  // The release counts as inside only when the target is still visible and still the topmost
  // control at p, not merely when its rectangle contains p.
  const bool inside = target->isVisibleInTree() && target->rect().contains(p) && hitTest(p) == target;
  target->onMouseRelease(p, inside);
  // The release may have changed the tree; look again.
  setHot(hitTest(p));
}

void WindowCore::cancelPress() {
  Control* target = captured_;
  captured_ = nullptr;
  // Told as a release outside the control, so that it leaves its pressed state without a click.
  if (target) target->onMouseRelease({-1, -1}, false);
  setHot(nullptr);
}

void WindowCore::mouseLeave() {
  // During a press the hot state is left alone; mouseRelease works it out afresh.
  if (captured_) return;
  setHot(nullptr);
  if (dropList_ && dropList_->hot() >= 0) {
    dropList_->setHot(-1);
    invalidate(dropList_->rect());
  }
}

bool WindowCore::wheel(Point p, int steps) {
  ensureLayout();
  if (dropList_) {
    if (dropList_->rect().contains(p) && dropList_->scroll(steps)) invalidate(dropList_->rect());
    // An open box takes the wheel wherever the pointer is, so nothing behind it scrolls.
    return true;
  }
  // Offered from the innermost control outwards. A disabled control is passed over, but its
  // parents are still asked.
  for (Control* c = hitTest(p); c; c = c->parent()) {
    if (c->isEnabled() && c->onWheel(p, steps)) return true;
  }
  return false;
}

bool WindowCore::key(unsigned keyval, std::string_view text) {
  if (dropList_) {
    // Both keys close the box without choosing an item. Other keys carry on with the box open.
    if (keyval == GDK_KEY_Escape || keyval == GDK_KEY_Return) {
      closeDropList();
      return true;
    }
  }
  if (keyval == GDK_KEY_Tab || keyval == GDK_KEY_ISO_Left_Tab) {
    // Focus moves to the next control that takes it, in tree order, among
    // those that the user sees.
    ensureLayout();
    std::vector<Control*> order;
    forEachControl([&](Control& c) {
      if (c.isFocusable() && c.isEnabled() && isOnScreen(c)) order.push_back(&c);
    });
    if (order.empty()) return false;
    const auto at = std::find(order.begin(), order.end(), focus_);
    const bool back = keyval == GDK_KEY_ISO_Left_Tab;
    // With no control focused, Tab starts at the first and Shift+Tab at the
    // last.
    size_t index = back ? order.size() - 1 : 0;
    // A focused control that is hidden, disabled or off screen is not in order, so it counts as no
    // focus. With three controls, back from 0 gives (0 + 3 - 1) % 3 = 2 and forward from 2 gives
    // 0; adding the size keeps the unsigned index from going below zero.
    if (at != order.end()) {
      const size_t here = static_cast<size_t>(at - order.begin());
      index = back ? (here + order.size() - 1) % order.size() : (here + 1) % order.size();
    }
    focusMark_ = true;
    setFocus(order[index]);
    // Needed when the only candidate already has the focus: setFocus then returns early and would
    // not repaint the ring.
    invalidate(focusMarkRect(focus_));
    return true;
  }
  // A control that was hidden or disabled since it took the focus takes no
  // keys: Return on a button that a page switch hid must not press it again.
  if (focus_ && focus_->isVisibleInTree() && focus_->isEnabled() && focus_->onKey(keyval, text)) return true;
  // A keyval of 0 marks plain text, as typeText sends it, and is not raised.
  if (keyval != 0) sendNotify(nullptr, "keydown", keyval, 0);
  return false;
}

void WindowCore::setFocus(Control* control) {
  if (focus_ == control) return;
  Control* old = focus_;
  focus_ = control;
  // Both rings are repainted: the old one has to vanish and the new one to appear.
  if (focusMark_) {
    invalidate(focusMarkRect(old));
    invalidate(focusMarkRect(focus_));
  }
  if (old) old->onFocus(false);
  if (focus_) focus_->onFocus(true);
}

Rect WindowCore::focusMarkRect(const Control* control) const {
  if (!control) return {};
  const Rect& r = control->rect();
  // The stroke in paintFocusMark reaches 1.5 + 2 / 2 = 2.5 pixels beyond the control, so a margin
  // of 3 covers it.
  return Rect{r.left - 3, r.top - 3, r.right + 3, r.bottom + 3}.intersected({0, 0, client_.width, client_.height});
}

void WindowCore::paintFocusMark(cairo_t* cr) const {
  if (!focusMark_ || !focus_ || !focus_->isVisibleInTree() || focus_->rect().empty()) return;
  // Two rings, light under dark dashes, so that the mark shows on any
  // background of the skin.
  const Rect& r = focus_->rect();
  cairo_save(cr);
  cairo_rectangle(cr, r.left - 1.5, r.top - 1.5, r.width() + 3, r.height() + 3);
  cairo_set_line_width(cr, 2);
  cairo_set_source_rgb(cr, 1, 1, 1);
  // Keeps the path for the dashed stroke; the white shows through the gaps of 2 between dashes of
  // 3.
  cairo_stroke_preserve(cr);
  const double dash[] = {3, 2};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_set_source_rgb(cr, 0.05, 0.25, 0.55);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void WindowCore::openDropList(Combo* combo) {
  // Asking again for the same combo closes its box. For another combo the old box goes first, so
  // at most one is open.
  if (dropList_ && &dropList_->combo() == combo) {
    closeDropList();
    return;
  }
  closeDropList();
  dropList_ = std::make_unique<DropList>(*combo, client_);
  invalidate(dropList_->rect());
  combo->invalidate();
}

void WindowCore::closeDropList() {
  if (!dropList_) return;
  // The rectangle and the combo are fetched before reset destroys the list that supplies them.
  const Rect was = dropList_->rect();
  Combo& combo = dropList_->combo();
  dropList_.reset();
  invalidate(was);
  combo.invalidate();
}

Combo* WindowCore::dropListOwner() const { return dropList_ ? &dropList_->combo() : nullptr; }

void WindowCore::forgetControl(Control* control) {
  if (hot_ == control) hot_ = nullptr;
  if (captured_ == control) captured_ = nullptr;
  if (focus_ == control) focus_ = nullptr;
  // Resets directly rather than through closeDropList, which would call invalidate on the combo
  // that is going away.
  if (dropList_ && static_cast<Control*>(&dropList_->combo()) == control) dropList_.reset();
}

bool WindowCore::clickAt(Point p) {
  mouseMove(p);
  mousePress(p, MouseButton::left);
  mouseRelease(p, MouseButton::left);
  return true;
}

bool WindowCore::click(std::string_view name) {
  ensureLayout();
  Control* control = findControl(name);
  if (!control || !control->isVisibleInTree() || control->rect().empty()) return false;
  const Point p = control->rect().center();
  // The centre may belong to a child of the control, but not to something lying over it.
  if (!isInside(hitTest(p), control)) return false;
  return clickAt(p);
}

bool WindowCore::clickLink(std::string_view name, int link) {
  ensureLayout();
  auto* label = find<Label>(name);
  if (!label || !label->isVisibleInTree()) return false;
  const auto rects = label->linkRects(link);
  if (rects.empty()) return false;
  // A link that wraps has one or more rectangles per line; the centre of the first is a point on
  // the link itself, not in a gap between them.
  const Point p = rects.front().center();
  if (hitTest(p) != label) return false;
  return clickAt(p);
}

bool WindowCore::typeText(std::string_view name, std::string_view text) {
  auto* edit = find<Edit>(name);
  if (!edit || !edit->isVisibleInTree() || !edit->isEnabled()) return false;
  setFocus(edit);
  size_t i = 0;
  while (i < text.size()) {
    size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so "é" (C3 A9) goes out as one key
    // call, not two.
    key(0, text.substr(i, n));
    i += n;
  }
  return true;
}

bool WindowCore::chooseItem(std::string_view comboName, int index) {
  auto* combo = find<Combo>(comboName);
  // The click has to leave this combo's box open. If it was open before, the press closes it and
  // the result is false.
  if (!combo || !click(comboName) || dropListOwner() != combo) return false;
  // Scrolled first so that the item can have a rectangle to click. An empty one means there is no
  // such row, and the box is closed again.
  dropList_->scrollTo(index);
  const Rect r = dropList_->itemRect(index);
  if (r.empty()) {
    closeDropList();
    return false;
  }
  return clickAt(r.center());
}

} // namespace zk::kit
