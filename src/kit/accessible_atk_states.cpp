#include "kit/accessible_atk_states.h"

namespace zk::kit {

namespace {

struct StateRow {
  AtkStateType state;
  bool (*on)(const AccessibleStates&, AccessibleRole);
};

// ATK has one state for each of ours, and enabled is also "sensitive";
// a label that is not multi-line is single-line.
constexpr StateRow stateTable[] = {
    {ATK_STATE_ENABLED, [](const AccessibleStates& s, AccessibleRole) { return s.enabled; }},
    {ATK_STATE_SENSITIVE, [](const AccessibleStates& s, AccessibleRole) { return s.enabled; }},
    {ATK_STATE_VISIBLE, [](const AccessibleStates& s, AccessibleRole) { return s.visible; }},
    {ATK_STATE_SHOWING, [](const AccessibleStates& s, AccessibleRole) { return s.showing; }},
    {ATK_STATE_FOCUSABLE, [](const AccessibleStates& s, AccessibleRole) { return s.focusable; }},
    {ATK_STATE_FOCUSED, [](const AccessibleStates& s, AccessibleRole) { return s.focused; }},
    {ATK_STATE_CHECKABLE, [](const AccessibleStates& s, AccessibleRole) { return s.checkable; }},
    {ATK_STATE_CHECKED, [](const AccessibleStates& s, AccessibleRole) { return s.checked; }},
    {ATK_STATE_SELECTABLE, [](const AccessibleStates& s, AccessibleRole) { return s.selectable; }},
    {ATK_STATE_SELECTED, [](const AccessibleStates& s, AccessibleRole) { return s.selected; }},
    {ATK_STATE_EXPANDABLE, [](const AccessibleStates& s, AccessibleRole) { return s.expandable; }},
    {ATK_STATE_EXPANDED, [](const AccessibleStates& s, AccessibleRole) { return s.expanded; }},
    {ATK_STATE_MULTI_LINE, [](const AccessibleStates& s, AccessibleRole) { return s.multiLine; }},
    {ATK_STATE_SINGLE_LINE,
     [](const AccessibleStates& s, AccessibleRole role) { return !s.multiLine && role == AccessibleRole::label; }},
};

} // namespace

std::vector<AtkStateOn> atkStates(const AccessibleStates& states, AccessibleRole role) {
  std::vector<AtkStateOn> out;
  out.reserve(std::size(stateTable));
  for (const StateRow& row : stateTable) out.push_back({row.state, row.on(states, role)});
  return out;
}

} // namespace zk::kit
