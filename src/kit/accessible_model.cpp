/*
 * Answers what a client may ask about a window by reading the live controls anew on each call; no
 * result is kept between calls. The tree comes from accessibleChildren, where collect walks down
 * the controls and roleOfControl decides which of them become objects. The other functions take
 * one such node, and accessibleRole, which looks at the node's part first and then at
 * roleOfControl, picks the branch for its name, states and action. Those branches downcast on the
 * strength of the role, so a change to the role tests must be carried through each switch.
 * accessibleActivate alone changes anything.
 */
#include "kit/accessible_model.h"

#include <algorithm>
#include <string>

#include "kit/combo.h"
#include "kit/container.h"
#include "kit/drop_list.h"
#include "kit/edit.h"
#include "kit/list_label_element.h"
#include "kit/option.h"
#include "kit/progress.h"
#include "kit/tab_layout.h"
#include "kit/text_markup.h"
#include "kit/window_core.h"

namespace zk::kit {

namespace {

// Text of nothing but blanks comes back empty, which callers treat as no text. For " a b " first
// is 1 and last is 3, so three characters are kept.
std::string trimmed(std::string text) {
  const char* space = " \t\r\n";
  const size_t first = text.find_first_not_of(space);
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(space);
  return text.substr(first, last - first + 1);
}

// The text as a reader says it: markup taken off, line breaks as spaces.
std::string plainText(const Control& control) {
  const auto* label = dynamic_cast<const Label*>(&control);
  // Only a label that shows markup is parsed; elsewhere a "<" is an ordinary character and stays.
  std::string plain = label && label->showHtml() ? parseMarkup(control.text()).plain : control.text();
  for (char& c : plain) {
    // Each break character turns into a space of its own, so a "\r\n" within the text leaves two.
    if (c == '\n' || c == '\r') c = ' ';
  }
  return trimmed(std::move(plain));
}

// Takes the links from the same parse that accessibleName indexes, so the numbers 0 to count - 1
// fit both.
int linkCount(const Control& control) {
  const auto* label = dynamic_cast<const Label*>(&control);
  if (!label || !label->showHtml()) return 0;
  return static_cast<int>(parseMarkup(label->text()).links.size());
}

// Being a Label is not enough: the excluded classes have roles of their own, and their text must
// not end up naming a neighbouring control.
bool isTextLabel(const Control& control) {
  return dynamic_cast<const Label*>(&control) && !dynamic_cast<const Button*>(&control) &&
         !dynamic_cast<const Edit*>(&control) && !dynamic_cast<const Progress*>(&control) &&
         !dynamic_cast<const ListLabelElement*>(&control);
}

// The role of a control that is an object of its own; nullopt for a plain
// layout or a control with nothing to tell.
std::optional<AccessibleRole> roleOfControl(const Control& control) {
  // The first match wins, so the order matters. Option has to be tested before Button: an option
  // is a Button too, as accessibleActivate relies on, and would otherwise be reported as a push
  // button.
  if (dynamic_cast<const Combo*>(&control)) return AccessibleRole::comboBox;
  if (dynamic_cast<const TabLayout*>(&control)) return AccessibleRole::pageTabList;
  if (dynamic_cast<const ListLabelElement*>(&control)) return AccessibleRole::listItem;
  if (dynamic_cast<const Progress*>(&control)) return AccessibleRole::progressBar;
  if (const auto* option = dynamic_cast<const Option*>(&control)) {
    return option->group().empty() ? AccessibleRole::checkBox : AccessibleRole::radioButton;
  }
  if (dynamic_cast<const Button*>(&control)) return AccessibleRole::pushButton;
  if (const auto* edit = dynamic_cast<const Edit*>(&control)) {
    // Returns instead of falling through, or a native field placed directly in a TabLayout would
    // be taken for a page tab below.
    if (edit->native()) return std::nullopt;
    return AccessibleRole::textEntry;
  }
  if (isTextLabel(control) && !plainText(control).empty()) return AccessibleRole::label;
  // Tested last, so that a button or a label placed directly in a TabLayout keeps its own role.
  if (control.parent() && dynamic_cast<const TabLayout*>(control.parent())) return AccessibleRole::pageTab;
  return std::nullopt;
}

// A control off screen drops out with its whole subtree. A control with a role ends the descent,
// since its children are asked for through accessibleChildren; one without a role is replaced by
// its children. A layout holding a button and an inner layout with two labels gives three nodes on
// one level.
void collect(const WindowCore& window, const Control& control, std::vector<AccessibleNode>& out) {
  if (!window.isOnScreen(control)) return;
  if (roleOfControl(control)) {
    // The node holds a mutable pointer because accessibleActivate acts through it; nothing is
    // changed here.
    out.push_back({const_cast<Control*>(&control)});
    return;
  }
  if (!control.isContainer()) return;
  const auto& container = static_cast<const Container&>(control);
  for (int i = 0; i < container.count(); ++i) collect(window, *container.childAt(i), out);
}

// Every shown text label of the window, in reading order, with the control
// of interest among them.
std::vector<const Control*> readingOrder(const WindowCore& window, const Control& target) {
  std::vector<const Control*> order;
  window.forEachControl([&](Control& c) {
    // The target is let in without the label tests, even when it has no text, because
    // neighbourText must find its position in the list.
    if (&c == &target || (isTextLabel(c) && window.isOnScreen(c) && !plainText(c).empty())) order.push_back(&c);
  });
  return order;
}

std::string neighbourText(const WindowCore& window, const Control& control, bool after) {
  const auto order = readingOrder(window, control);
  const auto at = std::find(order.begin(), order.end(), &control);
  if (at == order.end()) return {};
  // With the order "Name", field, "Mail", the field gets "Mail" after it and "Name" before it. At
  // either end there is no neighbour and the result is empty. Controls that are not text labels
  // are not in the list, so they are skipped over.
  if (after) return at + 1 != order.end() ? plainText(**(at + 1)) : std::string();
  return at != order.begin() ? plainText(**(at - 1)) : std::string();
}

// "2" for the second option of its group: the dots of a slideshow say
// which picture they show.
std::string positionInGroup(const WindowCore& window, const Option& option) {
  int position = 0;
  int found = 0;
  // Options count whether shown or hidden, so a number does not shift when another option is
  // hidden. The count starts at 1.
  window.forEachControl([&](Control& c) {
    const auto* other = dynamic_cast<const Option*>(&c);
    if (!other || other->group() != option.group()) return;
    ++position;
    if (other == &option) found = position;
  });
  return found > 0 ? std::to_string(found) : std::string();
}

// A list node carries the Combo itself, an item node has it as its parent. Null for links and for
// controls that do not sit directly in a Combo.
Combo* comboOf(const AccessibleNode& node) {
  if (node.part == AccessibleNode::Part::list) return dynamic_cast<Combo*>(node.control);
  if (node.part == AccessibleNode::Part::control) return dynamic_cast<Combo*>(node.control->parent());
  return nullptr;
}

// Counts hidden items too, as the combo's own indexes do. With A, a hidden B and C, C is the
// second accessible child but has index 2 here, so a position in the tree must not be passed to
// selectItem.
int itemIndex(const Combo& combo, const Control& item) {
  for (int i = 0; i < combo.count(); ++i) {
    if (combo.childAt(i) == &item) return i;
  }
  return -1;
}

} // namespace

std::vector<AccessibleNode> accessibleChildren(const WindowCore& window, const std::optional<AccessibleNode>& parent) {
  std::vector<AccessibleNode> children;
  if (!parent) {
    if (window.root()) collect(window, *window.root(), children);
    return children;
  }
  Control* control = parent->control;
  if (!control || parent->part == AccessibleNode::Part::link) return children;
  if (parent->part == AccessibleNode::Part::list) {
    const auto* combo = static_cast<const Combo*>(control);
    for (int i = 0; i < combo->count(); ++i) {
      // Whether the list is open is not asked, so a closed list still reports its items.
      if (combo->childAt(i)->isVisible()) children.push_back({combo->childAt(i)});
    }
    return children;
  }
  if (dynamic_cast<const Combo*>(control)) return {{control, AccessibleNode::Part::list}};
  if (isTextLabel(*control)) {
    for (int i = 0; i < linkCount(*control); ++i) children.push_back({control, AccessibleNode::Part::link, i});
    return children;
  }
  if (dynamic_cast<const TabLayout*>(control) || roleOfControl(*control) == AccessibleRole::pageTab) {
    const auto& container = static_cast<const Container&>(*control);
    // Starts from the children, not from the control: the control has a role, so collect would
    // return it as its own child.
    for (int i = 0; i < container.count(); ++i) collect(window, *container.childAt(i), children);
  }
  return children;
}

AccessibleRole accessibleRole(const AccessibleNode& node) {
  if (node.part == AccessibleNode::Part::list) return AccessibleRole::list;
  if (node.part == AccessibleNode::Part::link) return AccessibleRole::link;
  // A node can outlast the reason for its role: a label whose text has since been emptied gets
  // none from roleOfControl and is still answered as a label.
  return roleOfControl(*node.control).value_or(AccessibleRole::label);
}

std::string accessibleName(const WindowCore& window, const AccessibleNode& node) {
  const Control& control = *node.control;
  if (node.part == AccessibleNode::Part::link) {
    // Link offsets count in the untrimmed plain text, so plainText would shift them. In "  see
    // help" a link from 6 to 10 gives "help".
    const StyledText styled = parseMarkup(control.text());
    // The text may have changed since the node was made, so its link number can be out of range.
    if (node.link < 0 || node.link >= static_cast<int>(styled.links.size())) return {};
    const TextLink& link = styled.links[static_cast<size_t>(node.link)];
    return trimmed(styled.plain.substr(link.start, link.end - link.start));
  }
  if (node.part == AccessibleNode::Part::list) return accessibleName(window, {node.control});
  const bool isEdit = dynamic_cast<const Edit*>(&control) != nullptr;
  // What stands in a field is its content, not its name, so an Edit goes on to the tooltip and
  // then to the text before it.
  if (std::string text = plainText(control); !text.empty() && !isEdit) return text;
  if (!control.tooltip().empty()) return control.tooltip();
  if (isEdit) return neighbourText(window, control, false);
  switch (accessibleRole(node)) {
  case AccessibleRole::checkBox: return neighbourText(window, control, true);
  case AccessibleRole::radioButton: return positionInGroup(window, static_cast<const Option&>(control));
  case AccessibleRole::comboBox: return neighbourText(window, control, false);
  default: return {};
  }
}

AccessibleStates accessibleStates(const WindowCore& window, const AccessibleNode& node) {
  AccessibleStates states;
  const Control& control = *node.control;
  states.enabled = control.isEnabled();
  states.visible = control.isVisibleInTree();
  states.showing = states.visible && !accessibleRect(window, node).empty();
  switch (accessibleRole(node)) {
  case AccessibleRole::checkBox:
  case AccessibleRole::radioButton:
    states.checkable = true;
    states.checked = static_cast<const Option&>(control).isSelected();
    break;
  case AccessibleRole::comboBox:
    states.expandable = true;
    states.expanded = window.dropListOwner() == &control;
    break;
  case AccessibleRole::listItem:
    if (const Combo* combo = comboOf(node)) {
      states.selectable = true;
      states.selected = combo->currentSelection() == itemIndex(*combo, control);
      // The items of a closed list are there to be read, not seen.
      states.showing = states.visible && window.dropListOwner() == combo;
    }
    break;
  case AccessibleRole::list:
    // The combo may be visible while its list is closed, so the value taken from the control is
    // narrowed here.
    states.visible = states.visible && window.dropListOwner() == &control;
    states.showing = states.visible;
    break;
  case AccessibleRole::label: states.multiLine = static_cast<const Label&>(control).isMultiline(); break;
  // Only the shown page enters the tree, so a page tab is the selected one.
  case AccessibleRole::pageTab: states.selectable = states.selected = true; break;
  default: break;
  }
  // A list node gets neither focus state; the combo's own node reports them.
  if (node.part == AccessibleNode::Part::control) {
    states.focusable = control.isFocusable();
    states.focused = window.focus() == &control;
  } else if (node.part == AccessibleNode::Part::link) {
    // The label takes the focus for its links.
    states.focusable = control.isFocusable();
    // The window knows the focus by control, not by link, so the first link stands for the rest:
    // of three links, only number 0 ever reports it.
    states.focused = window.focus() == &control && node.link == 0;
  }
  return states;
}

Rect accessibleRect(const WindowCore& window, const AccessibleNode& node) {
  const Control& control = *node.control;
  if (node.part == AccessibleNode::Part::control) {
    // An item shows only in the open list of its combo.
    if (const Combo* combo = comboOf(node)) {
      // Comes before the isOnScreen test because an item's place is asked of the drop list, not of
      // the item. The owner test also has to pass before dropList() is used.
      if (window.dropListOwner() != combo) return {};
      return window.dropList()->itemRect(itemIndex(*combo, control));
    }
  }
  if (!window.isOnScreen(control)) return {};
  switch (node.part) {
  case AccessibleNode::Part::link: {
    const auto rects = static_cast<const Label&>(control).linkRects(node.link);
    if (rects.empty()) return {};
    // A link broken over two lines has two rects, and the result is the box around both, which can
    // cover words beside the link.
    Rect all = rects.front();
    for (const Rect& r : rects) all = all.united(r);
    return all;
  }
  case AccessibleNode::Part::list: return window.dropListOwner() == &control ? window.dropList()->rect() : Rect{};
  case AccessibleNode::Part::control: break;
  }
  return control.rect();
}

std::optional<AccessibleValue> accessibleValue(const AccessibleNode& node) {
  if (node.part != AccessibleNode::Part::control) return std::nullopt;
  const auto* progress = dynamic_cast<const Progress*>(node.control);
  if (!progress) return std::nullopt;
  // The numbers are passed on unscaled: 50 in a range of 0 to 200 stays 50, not 25 percent.
  return AccessibleValue{static_cast<double>(progress->minValue()), static_cast<double>(progress->maxValue()),
                         static_cast<double>(progress->value())};
}

std::string accessibleText(const AccessibleNode& node) {
  if (node.part != AccessibleNode::Part::control || accessibleRole(node) != AccessibleRole::label) return {};
  return plainText(*node.control);
}

// Also decides what can be activated: accessibleActivate refuses a node with an empty name, so a
// new action needs a case in both switches. A disabled control keeps its action name.
std::string accessibleActionName(const AccessibleNode& node) {
  switch (accessibleRole(node)) {
  case AccessibleRole::pushButton:
  case AccessibleRole::radioButton:
  case AccessibleRole::link: return "click";
  case AccessibleRole::checkBox: return "toggle";
  case AccessibleRole::comboBox: return "press";
  case AccessibleRole::listItem: return "select";
  default: return {};
  }
}

bool accessibleActivate(WindowCore& window, const AccessibleNode& node) {
  Control& control = *node.control;
  // Checked at the moment of acting, since the control may have been hidden or disabled after the
  // client read its states.
  if (accessibleActionName(node).empty() || !control.isVisibleInTree() || !control.isEnabled()) return false;
  switch (accessibleRole(node)) {
  case AccessibleRole::pushButton:
  case AccessibleRole::radioButton:
  case AccessibleRole::checkBox: static_cast<Button&>(control).activate(); return true;
  case AccessibleRole::link: control.notify("link", node.link); return true;
  case AccessibleRole::comboBox: window.openDropList(static_cast<Combo*>(&control)); return true;
  case AccessibleRole::listItem:
    if (Combo* combo = comboOf(node)) {
      // The test above asked the item; the combo is asked separately.
      if (!combo->isEnabled()) return false;
      // The list is closed first, so whatever the selection sets off does not run under an open
      // list. An item can be chosen without the list having been opened.
      window.closeDropList();
      combo->selectItem(itemIndex(*combo, control));
      return true;
    }
    // A list element outside a Combo has the role and the action name, but nothing to select it
    // in.
    return false;
  default: return false;
  }
}

} // namespace zk::kit
