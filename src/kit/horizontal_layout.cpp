/*
 * Lays out a row in two passes: the first collects visible, non-floating children and has shareOut
 * settle their widths, the second places them along a running x. The result is the height used,
 * down to the lowest child edge with its padding.
 */
#include "kit/horizontal_layout.h"

#include "kit/box_layout.h"

namespace zk::kit {

int HorizontalLayout::layoutChildren(const Rect& area) {
  std::vector<Control*> items;
  for (const auto& child : children()) {
    if (child->isVisible() && !child->isFloat()) items.push_back(child.get());
  }
  if (items.empty()) return 0;
  std::vector<int> fixed, minimum, maximum;
  // Three children with child padding 5 give up 10 here. The empty case has returned already, so
  // size() - 1 cannot wrap.
  int available = area.width() - childPadding() * static_cast<int>(items.size() - 1);
  for (Control* c : items) {
    fixed.push_back(c->fixedWidth());
    minimum.push_back(c->minWidth());
    maximum.push_back(c->maxWidth());
    available -= c->padding().left + c->padding().right;
  }
  const std::vector<int> widths = shareOut(fixed, minimum, maximum, available);
  int x = area.left;
  int bottom = area.top;
  for (size_t i = 0; i < items.size(); ++i) {
    Control* c = items[i];
    const Rect& pad = c->padding();
    const int room = area.height() - pad.top - pad.bottom;
    const int height = c->fixedHeight() > 0 ? c->fixedHeight() : room;
    const int y = area.top + pad.top + (c->fixedHeight() > 0 ? alignOffset(childVAlign(), room, height) : 0);
    x += pad.left;
    c->setRect(Rect::fromSize(x, y, widths[i], height));
    x += widths[i] + pad.right + childPadding();
    bottom = std::max(bottom, y + height + pad.bottom);
  }
  return bottom - area.top;
}

} // namespace zk::kit
