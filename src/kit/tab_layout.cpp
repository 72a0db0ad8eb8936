/*
 * Shows one child at a time: selectItem moves the selection and re-marks the children, childAdded
 * applies the same test to a newcomer, and layoutChildren gives the visible, non-floating ones the
 * same area.
 */
#include "kit/tab_layout.h"

namespace zk::kit {

const AttributeTable& TabLayout::classAttributes() {
  static const AttributeTable table(&Container::classAttributes(),
                                    {{"selectedid", intAttribute(&TabLayout::setSelectedId)}});
  return table;
}

void TabLayout::setSelectedId(int index) {
  // The layout names the tab before its children exist.
  if (count() == 0) {
    selected_ = index;
    return;
  }
  selectItem(index);
}

bool TabLayout::selectItem(int index) {
  if (index < 0 || index >= count()) return false;
  if (index == selected_) return true;
  const int old = selected_;
  selected_ = index;
  for (int i = 0; i < count(); ++i) childAt(i)->setShownByParent(i == selected_);
  invalidateLayout();
  invalidate();
  // Raised last, so a listener that reads currentSelection() already gets the new index.
  notify("tabselect", selected_, old);
  return true;
}

// With selected_ preset to 2, children landing at 0 and 1 are hidden and the one at 2 is shown.
void TabLayout::childAdded(Control* child) { child->setShownByParent(indexOf(child) == selected_); }

int TabLayout::layoutChildren(const Rect& area) {
  int needed = 0;
  for (const auto& child : children()) {
    if (!child->isVisible() || child->isFloat()) continue;
    const Rect r = placeInArea(*child, area);
    needed = std::max(needed, r.bottom + child->padding().bottom - area.top);
  }
  return needed;
}

} // namespace zk::kit
