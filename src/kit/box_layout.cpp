/*
 * Places the visible, non-floating children of a box one after another, with one piece of code for
 * both orientations. layoutChildren takes gaps and paddings off the box length, lets shareOut turn
 * the rest into a length per child, then walks the children once more to set their rectangles.
 * Axis translates between along/across and left/top/right/bottom, so the arithmetic need not know
 * the orientation.
 */
#include "kit/box_layout.h"

namespace zk::kit {

// The vectors run in parallel, one entry per child. Fixed entries are settled first because the
// flexible ones divide what those leave: fixed {50, 0, 0} with 200 available and no tight limits
// gives 50, 75, 75.
std::vector<int> shareOut(const std::vector<int>& fixed, const std::vector<int>& minimum,
                          const std::vector<int>& maximum, int available) {
  std::vector<int> sizes(fixed.size(), 0);
  int flexible = 0;
  int left = available;
  for (size_t i = 0; i < fixed.size(); ++i) {
    if (fixed[i] > 0) {
      // std::clamp is undefined when the lower bound exceeds the upper, so the upper is raised to
      // the minimum; in a conflict the minimum wins.
      sizes[i] = std::clamp(fixed[i], minimum[i], std::max(minimum[i], maximum[i]));
      left -= sizes[i];
    } else {
      ++flexible;
    }
  }
  for (size_t i = 0; i < fixed.size() && flexible > 0; ++i) {
    if (fixed[i] > 0) continue;
    // Dividing the remainder by the children still waiting loses no pixel to rounding: 100 among
    // three gives 33, 33, 34. What a child leaves because of its maximum goes to those after it. A
    // negative remainder counts as 0, though minimums still apply.
    const int share = std::max(0, left) / flexible;
    sizes[i] = std::clamp(share, minimum[i], std::max(minimum[i], maximum[i]));
    left -= sizes[i];
    --flexible;
  }
  return sizes;
}

std::string_view BoxLayout::className() const {
  return orientation_ == Orientation::vertical ? "VerticalLayout" : "HorizontalLayout";
}

namespace {

// Reads sizes and rectangles along (main) and across (cross) the axis of a
// box, and makes a rectangle from them.
struct Axis {
  bool vertical;

  int mainStart(const Rect& r) const { return vertical ? r.top : r.left; }
  int mainEnd(const Rect& r) const { return vertical ? r.bottom : r.right; }
  int crossStart(const Rect& r) const { return vertical ? r.left : r.top; }
  int crossEnd(const Rect& r) const { return vertical ? r.right : r.bottom; }
  int mainLength(const Rect& r) const { return mainEnd(r) - mainStart(r); }
  int crossLength(const Rect& r) const { return crossEnd(r) - crossStart(r); }

  int fixedMain(const Control& c) const { return vertical ? c.fixedHeight() : c.fixedWidth(); }
  int fixedCross(const Control& c) const { return vertical ? c.fixedWidth() : c.fixedHeight(); }
  int minMain(const Control& c) const { return vertical ? c.minHeight() : c.minWidth(); }
  int maxMain(const Control& c) const { return vertical ? c.maxHeight() : c.maxWidth(); }

  // For a vertical box, rect(10, 5, 30, 80) gives left 5, top 10, width 80, height 30.
  Rect rect(int main, int cross, int mainSize, int crossSize) const {
    return vertical ? Rect::fromSize(cross, main, crossSize, mainSize)
                    : Rect::fromSize(main, cross, mainSize, crossSize);
  }
};

} // namespace

int BoxLayout::layoutChildren(const Rect& area) {
  std::vector<Control*> items;
  for (const auto& child : children()) {
    if (child->isVisible() && !child->isFloat()) items.push_back(child.get());
  }
  if (items.empty()) return 0;
  const Axis axis{orientation_ == Orientation::vertical};
  std::vector<int> fixed, minimum, maximum;
  // There is one gap fewer than there are children; the early return for an empty list keeps
  // size() - 1 from wrapping around.
  int available = axis.mainLength(area) - childPadding() * static_cast<int>(items.size() - 1);
  for (Control* c : items) {
    fixed.push_back(axis.fixedMain(*c));
    minimum.push_back(axis.minMain(*c));
    maximum.push_back(axis.maxMain(*c));
    available -= axis.mainStart(c->padding()) + axis.mainEnd(c->padding());
  }
  const std::vector<int> sizes = shareOut(fixed, minimum, maximum, available);
  const int alignment = axis.vertical ? childAlign() : childVAlign();
  int along = axis.mainStart(area);
  int crossFurthest = axis.crossStart(area);
  for (size_t i = 0; i < items.size(); ++i) {
    Control* c = items[i];
    const Rect& pad = c->padding();
    const int room = axis.crossLength(area) - axis.crossStart(pad) - axis.crossEnd(pad);
    const int fixedCross = axis.fixedCross(*c);
    const int extent = fixedCross > 0 ? fixedCross : room;
    // A child without a fixed cross size fills the room between its paddings, so just the fixed
    // ones need an alignment offset.
    const int cross =
        axis.crossStart(area) + axis.crossStart(pad) + (fixedCross > 0 ? alignOffset(alignment, room, extent) : 0);
    along += axis.mainStart(pad);
    c->setRect(axis.rect(along, cross, sizes[i], extent));
    along += sizes[i] + axis.mainEnd(pad) + childPadding();
    crossFurthest = std::max(crossFurthest, cross + extent + axis.crossEnd(pad));
  }
  // The loop adds a gap after the last child too, which is taken off again: two children of 30
  // with a gap of 5 end at 70 and answer 65.
  return axis.vertical ? along - childPadding() - area.top : crossFurthest - area.top;
}

} // namespace zk::kit
