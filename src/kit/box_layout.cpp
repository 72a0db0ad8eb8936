#include "kit/box_layout.h"

namespace zk::kit {

std::vector<int> shareOut(const std::vector<int>& fixed, const std::vector<int>& minimum,
                          const std::vector<int>& maximum, int available) {
  std::vector<int> sizes(fixed.size(), 0);
  int flexible = 0;
  int left = available;
  for (size_t i = 0; i < fixed.size(); ++i) {
    if (fixed[i] > 0) {
      sizes[i] = std::clamp(fixed[i], minimum[i], std::max(minimum[i], maximum[i]));
      left -= sizes[i];
    } else {
      ++flexible;
    }
  }
  for (size_t i = 0; i < fixed.size() && flexible > 0; ++i) {
    if (fixed[i] > 0) continue;
    const int share = std::max(0, left) / flexible;
    sizes[i] = std::clamp(share, minimum[i], std::max(minimum[i], maximum[i]));
    left -= sizes[i];
    --flexible;
  }
  return sizes;
}

int VerticalLayout::layoutChildren(const Rect& area) {
  std::vector<Control*> items;
  for (const auto& child : children()) {
    if (child->isVisible() && !child->isFloat()) items.push_back(child.get());
  }
  if (items.empty()) return 0;
  std::vector<int> fixed, minimum, maximum;
  int available = area.height() - childPadding() * static_cast<int>(items.size() - 1);
  for (Control* c : items) {
    fixed.push_back(c->fixedHeight());
    minimum.push_back(c->minHeight());
    maximum.push_back(c->maxHeight());
    available -= c->padding().top + c->padding().bottom;
  }
  const std::vector<int> heights = shareOut(fixed, minimum, maximum, available);
  int y = area.top;
  for (size_t i = 0; i < items.size(); ++i) {
    Control* c = items[i];
    const Rect& pad = c->padding();
    const int room = area.width() - pad.left - pad.right;
    const int width = c->fixedWidth() > 0 ? c->fixedWidth() : room;
    const int x = area.left + pad.left + (c->fixedWidth() > 0 ? alignOffset(childAlign(), room, width) : 0);
    y += pad.top;
    c->setRect(Rect::fromSize(x, y, width, heights[i]));
    y += heights[i] + pad.bottom + childPadding();
  }
  return y - childPadding() - area.top;
}

} // namespace zk::kit
