// The ATK states of one accessible node: one table maps the node's states
// (accessible_model.h) to ATK's, and serves both the state set that a
// client reads and the state-change signals that announce a difference, so
// that what is announced is what the set reports.
//
// Threads: any (pure).
#pragma once

#include <atk/atk.h>

#include <vector>

#include "kit/accessible_model.h"

namespace zk::kit {

struct AtkStateOn {
  AtkStateType state;
  bool on;
};

// Every ATK state of the table, in the table's order, each with whether a
// node of that role and those states has it.
std::vector<AtkStateOn> atkStates(const AccessibleStates& states, AccessibleRole role);

} // namespace zk::kit
