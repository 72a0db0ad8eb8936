// Stacks its children along one axis: from top to bottom (vertical) or from
// left to right (horizontal). Along the axis fixed sizes are kept within
// min/max and the rest is shared equally by the children without one; child
// padding between them. Across the axis a child without a fixed size fills
// the box, one with a fixed size is placed by childalign (vertical) or
// childvalign (horizontal).
//
// The layouts name the two orientations as elements of their own,
// "VerticalLayout" and "HorizontalLayout"; className answers those names.
#pragma once

#include "kit/container.h"

namespace zk::kit {

enum class Orientation { vertical, horizontal };

class BoxLayout : public Container {
public:
  explicit BoxLayout(Orientation orientation) : orientation_(orientation) {}

  std::string_view className() const override;
  Orientation orientation() const { return orientation_; }

protected:
  // A vertical box answers the length of its stack, a horizontal one the
  // height of its tallest child: what a vertical scroll bar needs.
  int layoutChildren(const Rect& area) override;

private:
  Orientation orientation_;
};

// Shares out `available` among extents where 0 means "flexible", within
// min/max; answers the sizes.
std::vector<int> shareOut(const std::vector<int>& fixed, const std::vector<int>& minimum,
                          const std::vector<int>& maximum, int available);

} // namespace zk::kit
