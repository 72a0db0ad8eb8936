// The ATK object of a label (accessible_node_atk.h): its text, for a
// screen reader to read.
//
// Threads: main thread only.
#pragma once

#include <glib-object.h>

namespace zk::kit {

GType textAccessibleType();

} // namespace zk::kit
