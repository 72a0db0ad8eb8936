// Places its children from left to right: fixed widths as given, the rest
// of the width shared equally by the children without one; child padding
// between them. A child without a fixed height fills the height.
#pragma once

#include "kit/container.h"

namespace zk::kit {

class HorizontalLayout : public Container {
public:
  std::string_view className() const override { return "HorizontalLayout"; }

protected:
  int layoutChildren(const Rect& area) override;
};

} // namespace zk::kit
