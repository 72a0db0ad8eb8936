// What assistive technologies (screen readers, switch access) are told
// about a window: the accessible tree drawn from the same control tree that
// paints, with a role, a name, states, a place and, where a user acts, one
// action per object. The GTK host hands it to ATK (accessible_atk.h); this
// part needs no display, so the headless tests check it.
//
// The tree: plain layouts are left out (their children take their place),
// hidden controls and controls without anything to say (an image without a
// name) too. A TabLayout is a page tab list whose shown child is its page
// tab; a Combo holds one list of its visible items; a text with links holds
// one link object per link. An Edit that has a native field on screen is
// left to that field, which is an accessible object of its own.
//
// Names: the text a control shows (its markup taken off), else its tooltip
// (image buttons get theirs from the layout and the language file). A check
// box without either is named by the text that follows it; a list or a
// field without either by the text before it, as a sighted user reads them;
// an option of a group without either by its place in the group ("2").
//
// Threads: main thread (it reads live controls).
#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "kit/geometry.h"

namespace zk::kit {

class Control;
class WindowCore;

enum class AccessibleRole {
  pushButton,
  checkBox,
  radioButton,
  link,
  label,
  textEntry,
  comboBox,
  list,
  listItem,
  progressBar,
  pageTabList,
  pageTab,
};

// One object of the tree: a control, the list of a Combo, or link number
// `link` of a label's text.
struct AccessibleNode {
  enum class Part { control, list, link };
  Control* control = nullptr;
  Part part = Part::control;
  int link = -1;

  bool operator==(const AccessibleNode&) const = default;
  bool operator<(const AccessibleNode& other) const {
    return std::tie(control, part, link) < std::tie(other.control, other.part, other.link);
  }
};

struct AccessibleStates {
  bool enabled = false;
  bool visible = false;
  bool showing = false;
  bool focusable = false;
  bool focused = false;
  bool checkable = false;
  bool checked = false;
  bool selectable = false;
  bool selected = false;
  bool expandable = false;
  bool expanded = false;
  bool multiLine = false;

  bool operator==(const AccessibleStates&) const = default;
};

struct AccessibleValue {
  double min = 0;
  double max = 0;
  double current = 0;
  bool operator==(const AccessibleValue&) const = default;
};

// The objects under parent, in reading order (the order of the layout);
// parent nullopt: the window's top level.
std::vector<AccessibleNode> accessibleChildren(const WindowCore& window, const std::optional<AccessibleNode>& parent);

AccessibleRole accessibleRole(const AccessibleNode& node);
std::string accessibleName(const WindowCore& window, const AccessibleNode& node);
AccessibleStates accessibleStates(const WindowCore& window, const AccessibleNode& node);
// Where the object is, in window coordinates; empty when it is not on
// screen (the items of a closed list).
Rect accessibleRect(const WindowCore& window, const AccessibleNode& node);
// The range and value of a progress bar; nullopt for any other object.
std::optional<AccessibleValue> accessibleValue(const AccessibleNode& node);
// The text a reader reads out: a label's or a message's plain text; empty
// for objects that show no text of their own.
std::string accessibleText(const AccessibleNode& node);

// The one action of an object ("click", "toggle", "press", "select"); empty
// when a user cannot act on it.
std::string accessibleActionName(const AccessibleNode& node);
// Does what a user's click does (a button's click, a check box's toggle,
// opening a list, choosing an item, following a link). False when the
// object has no action or is hidden or disabled now.
bool accessibleActivate(WindowCore& window, const AccessibleNode& node);

} // namespace zk::kit
