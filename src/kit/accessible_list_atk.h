// The ATK object of a combo's list (accessible_node_atk.h): its items, the
// chosen one selected; selecting an item chooses it.
//
// Threads: main thread only.
#pragma once

#include <glib-object.h>

namespace zk::kit {

GType listAccessibleType();

} // namespace zk::kit
