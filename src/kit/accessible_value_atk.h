// The ATK object of a progress bar (accessible_node_atk.h): its value,
// range and the value as a percentage.
//
// Threads: main thread only.
#pragma once

#include <glib-object.h>

namespace zk::kit {

GType valueAccessibleType();

} // namespace zk::kit
