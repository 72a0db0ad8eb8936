// One item of a Combo's drop-down list: a text (and a name).
#pragma once

#include "kit/label.h"

namespace zk::kit {

class ListLabelElement : public Label {
public:
  std::string_view className() const override { return "ListLabelElement"; }
  static const AttributeTable& classAttributes();
  const AttributeTable& attributes() const override { return classAttributes(); }

  // The layout's initial selection of the combo.
  bool isSelectedAttribute() const { return selected_; }
  void setSelectedAttribute(bool selected) { selected_ = selected; }

private:
  bool selected_ = false;
};

} // namespace zk::kit
