#include "kit/accessible_atk_states.h"

namespace zk::kit {

namespace {

struct StateRow {
  AtkStateType state;
  bool AccessibleStates::*field;
  bool labelWithout = false; // on for a label whose field is off
};

// ATK has one state for each of ours, and enabled is also "sensitive";
// a label that is not multi-line is single-line.
constexpr StateRow stateTable[] = {
    {ATK_STATE_ENABLED, &AccessibleStates::enabled},       {ATK_STATE_SENSITIVE, &AccessibleStates::enabled},
    {ATK_STATE_VISIBLE, &AccessibleStates::visible},       {ATK_STATE_SHOWING, &AccessibleStates::showing},
    {ATK_STATE_FOCUSABLE, &AccessibleStates::focusable},   {ATK_STATE_FOCUSED, &AccessibleStates::focused},
    {ATK_STATE_CHECKABLE, &AccessibleStates::checkable},   {ATK_STATE_CHECKED, &AccessibleStates::checked},
    {ATK_STATE_SELECTABLE, &AccessibleStates::selectable}, {ATK_STATE_SELECTED, &AccessibleStates::selected},
    {ATK_STATE_EXPANDABLE, &AccessibleStates::expandable}, {ATK_STATE_EXPANDED, &AccessibleStates::expanded},
    {ATK_STATE_MULTI_LINE, &AccessibleStates::multiLine},  {ATK_STATE_SINGLE_LINE, &AccessibleStates::multiLine, true},
};

} // namespace

std::vector<AtkStateOn> atkStates(const AccessibleStates& states, AccessibleRole role) {
  std::vector<AtkStateOn> out;
  out.reserve(std::size(stateTable));
  for (const StateRow& row : stateTable) {
    const bool field = states.*row.field;
    out.push_back({row.state, row.labelWithout ? !field && role == AccessibleRole::label : field});
  }
  return out;
}

} // namespace zk::kit
