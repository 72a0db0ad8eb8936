// The ATK object of the drawing area (accessible_atk.h): the window's
// accessible root, whose children are the core's top nodes. It owns the
// bridge (accessible_bridge.h) and makes it when the toolkit makes the
// object, from what the drawing area tells it.
//
// Threads: main thread only.
#pragma once

#include <gtk/gtk.h>

#include <memory>

namespace zk::kit {

class Bridge;
class WindowCore;

GType canvasAccessibleType();

// What the drawing area (accessible_atk.cpp) gives its accessible object:
// its core (null once detached), and where it keeps the bridge to tell it
// of changes.
WindowCore* canvasCore(GtkWidget* canvas);
void canvasKeepBridge(GtkWidget* canvas, std::weak_ptr<Bridge> bridge);

} // namespace zk::kit
