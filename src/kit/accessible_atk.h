// The accessible side of a GTK host window: the drawing area that shows a
// WindowCore gets an ATK object whose children are the core's accessible
// tree (accessible_model.h), one ATK object per node, with the ATK
// interfaces its role needs (component: place and focus; action: the
// user's click; value: a progress bar; text: a label; selection: a list).
// The toolkit's bridge carries it to the AT-SPI bus, where screen readers
// read it.
//
// Changes are announced as they happen: after a repaint or a new layout
// the tree is compared with what clients were told, once the loop is idle,
// and every difference raises its ATK signal (children changed, state
// changed, name, value and text changed, the focused object). Nothing of
// this runs until a client has asked for the tree.
//
// Actions run from the main loop after the client's call has returned: a
// click that opens a modal box must not hold the client's request open.
//
// Threads: main thread only.
#pragma once

#include <gtk/gtk.h>

namespace zk::kit {

class WindowCore;

// A new drawing area that paints nothing by itself, with core's controls as
// its accessible children. core must outlive it or be detached first.
GtkWidget* accessibleCanvasNew(WindowCore& core);

// The controls may have changed: the accessible tree looks again when idle.
void accessibleCanvasChanged(GtkWidget* canvas);

// The core goes away: the canvas and every object that a client still
// holds let go of it (the objects turn defunct).
void accessibleCanvasDetach(GtkWidget* canvas);

} // namespace zk::kit
