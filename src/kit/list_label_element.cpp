/*
 * Lets a layout preselect a list item, on top of the attributes a Label takes.
 */
#include "kit/list_label_element.h"

namespace zk::kit {

const AttributeTable& ListLabelElement::classAttributes() {
  static const AttributeTable table(&Label::classAttributes(),
                                    {{"selected", boolAttribute(&ListLabelElement::setSelectedAttribute)}});
  return table;
}

} // namespace zk::kit
