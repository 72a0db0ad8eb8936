// The ATK object of one node of the accessible tree (accessible_bridge.h
// makes them): name, children, place in its parent and states, the
// component interface (place and keyboard focus) and the action interface
// (the user's click). The roles that need more have subtypes: a label's
// text (accessible_text_atk.h), a progress bar's value
// (accessible_value_atk.h), a combo's list (accessible_list_atk.h).
//
// Threads: main thread only.
#pragma once

#include <atk/atk.h>

#include <memory>
#include <optional>
#include <string>

#include "kit/accessible_model.h"

namespace zk::kit {

class Bridge;

struct ZkNodeAccessible {
  AtkObject parent;
  // Made when the instance is and destroyed when it is finalised.
  struct Members {
    std::weak_ptr<Bridge> bridge;
    AccessibleNode node;
    std::string name; // kept for get_name's answer
  } members;
};
struct ZkNodeAccessibleClass {
  AtkObjectClass parent;
};

GType nodeAccessibleType();

// A new object of type (nodeAccessibleType() or a subtype) for node, with
// role, under parent; the caller holds its one reference.
AtkObject* nodeAccessibleNew(GType type, AtkRole role, const std::shared_ptr<Bridge>& bridge,
                             const AccessibleNode& node, AtkObject* parent);

ZkNodeAccessible* nodeOf(gpointer object);

// The bridge of a node object while its core is there, else null.
std::shared_ptr<Bridge> bridgeOf(AtkObject* object);

// The children of node (none: the window's) as objects under parent, for
// get_n_children and ref_child.
int childCount(const Bridge* bridge, const std::optional<AccessibleNode>& node);
AtkObject* childObject(Bridge* bridge, AtkObject* parent, const std::optional<AccessibleNode>& node, gint index);

} // namespace zk::kit
