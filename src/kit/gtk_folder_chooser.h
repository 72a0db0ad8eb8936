// GTK's folder chooser, sized and placed by us: without a window manager
// (Xvfb) it would open larger than the screen at its corner.
#pragma once

#include <gtk/gtk.h>
#include <optional>
#include <string>
#include <string_view>

#include "kit/geometry.h"

namespace zk::kit {

// The chosen folder; nullopt when cancelled. Runs a nested loop.
std::optional<std::string> chooseFolderWithGtk(GtkWidget* owner, std::string_view initial, Size screen);

} // namespace zk::kit
