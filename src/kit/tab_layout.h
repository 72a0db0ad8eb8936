// Children stacked on one another, only the selected one shown. Selecting
// another child raises "tabselect" (wParam the new index, lParam the old).
#pragma once

#include "kit/container.h"

namespace zk::kit {

class TabLayout : public Container {
public:
  std::string_view className() const override { return "TabLayout"; }
  static const AttributeTable& classAttributes();
  const AttributeTable& attributes() const override { return classAttributes(); }

  int currentSelection() const { return selected_; }
  // False when index is no child (nothing changes).
  bool selectItem(int index);
  void setSelectedId(int index);

protected:
  void childAdded(Control* child) override;
  int layoutChildren(const Rect& area) override;

private:
  int selected_ = 0;
};

} // namespace zk::kit
