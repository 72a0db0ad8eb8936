// Stacks its children from top to bottom: fixed heights as given, the rest
// of the height shared equally by the children without one; child padding
// between them. A child without a fixed width fills the width.
#pragma once

#include "kit/container.h"

namespace zk::kit {

class VerticalLayout : public Container {
public:
  std::string_view className() const override { return "VerticalLayout"; }

protected:
  int layoutChildren(const Rect& area) override;
};

// Shares out `available` among extents where 0 means "flexible", within
// min/max; answers the sizes.
std::vector<int> shareOut(const std::vector<int>& fixed, const std::vector<int>& minimum,
                          const std::vector<int>& maximum, int available);

} // namespace zk::kit
