/*
 * Turns an element name from a layout into a new control of the matching class. createControl
 * looks the name up in one static table of creator functions; createForDefault handles the scroll
 * bar names first and passes the rest on to it. The caller owns what comes back.
 */
#include "kit/control_factory.h"

#include <functional>
#include <map>

#include "kit/box_layout.h"
#include "kit/button.h"
#include "kit/combo.h"
#include "kit/edit.h"
#include "kit/list_label_element.h"
#include "kit/option.h"
#include "kit/progress.h"
#include "kit/rich_edit.h"
#include "kit/scroll_bar.h"
#include "kit/tab_layout.h"

namespace zk::kit {

namespace {

template <class T> std::unique_ptr<Control> make() { return std::make_unique<T>(); }
// The layouts name each orientation of the box as an element of its own.
template <Orientation O> std::unique_ptr<Control> makeBox() { return std::make_unique<BoxLayout>(O); }

const std::map<std::string_view, std::unique_ptr<Control> (*)(), std::less<>>& factories() {
  // Built on first use. The string_view keys point at string literals, which outlive the table.
  static const std::map<std::string_view, std::unique_ptr<Control> (*)(), std::less<>> table{
      {"Control", make<Control>},
      {"Container", make<Container>},
      {"VerticalLayout", makeBox<Orientation::vertical>},
      {"HorizontalLayout", makeBox<Orientation::horizontal>},
      {"TabLayout", make<TabLayout>},
      {"Label", make<Label>},
      {"Text", make<Text>},
      {"Button", make<Button>},
      {"Option", make<Option>},
      {"CheckBox", make<CheckBox>},
      {"Edit", make<Edit>},
      {"Combo", make<Combo>},
      {"ListLabelElement", make<ListLabelElement>},
      {"Progress", make<Progress>},
      {"RichEdit", make<RichEdit>},
  };
  return table;
}

} // namespace

std::unique_ptr<Control> createControl(std::string_view elementName) {
  const auto found = factories().find(elementName);
  return found == factories().end() ? nullptr : found->second();
}

std::unique_ptr<Control> createForDefault(std::string_view defaultName) {
  // Scroll bars are not in the table, so createControl answers null for these names, while a
  // Default gets a bar that belongs to no container.
  if (defaultName == "VScrollBar" || defaultName == "HScrollBar" || defaultName == "ScrollBar") {
    return std::make_unique<ScrollBar>();
  }
  return createControl(defaultName);
}

} // namespace zk::kit
