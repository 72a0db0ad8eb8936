/*
 * Puts a bridge behind the drawing area's ATK object and answers for the window's top-level
 * children through it. The bridge is made in the initialize step, which receives the widget, and
 * this object holds the lasting shared reference while the widget gets a weak one. Child requests
 * go to the helpers shared with the node objects, with no node to mean the window.
 */
#include "kit/accessible_canvas_atk.h"

#include <gtk/gtk-a11y.h>

#include <memory>
#include <new>
#include <optional>

#include "kit/accessible_bridge.h"
#include "kit/accessible_node_atk.h"

namespace zk::kit {

namespace {

struct ZkCanvasAccessible {
  GtkWidgetAccessible parent;
  std::shared_ptr<Bridge> bridge; // made with the instance, destroyed when it is finalised
};
struct ZkCanvasAccessibleClass {
  GtkWidgetAccessibleClass parent;
};

G_DEFINE_TYPE(ZkCanvasAccessible, zk_canvas_accessible, GTK_TYPE_WIDGET_ACCESSIBLE)

ZkCanvasAccessible* canvasAccessibleOf(gpointer p) {
  return G_TYPE_CHECK_INSTANCE_CAST(p, zk_canvas_accessible_get_type(), ZkCanvasAccessible);
}

// GObject hands out raw memory and runs no C++ constructor, so the pointer is constructed in place
// here and destroyed by hand in the finalizer.
void zk_canvas_accessible_init(ZkCanvasAccessible* self) { new (&self->bridge) std::shared_ptr<Bridge>(); }

void canvasAccessibleInitialize(AtkObject* object, gpointer data) {
  ATK_OBJECT_CLASS(zk_canvas_accessible_parent_class)->initialize(object, data);
  GtkWidget* canvas = GTK_WIDGET(data);
  auto bridge = std::make_shared<Bridge>(canvasCore(canvas), canvas, object);
  // Must come before the move below, which leaves the local pointer empty.
  canvasKeepBridge(canvas, bridge);
  canvasAccessibleOf(object)->bridge = std::move(bridge);
  object->role = ATK_ROLE_PANEL;
}

void canvasAccessibleFinalize(GObject* object) {
  std::destroy_at(&canvasAccessibleOf(object)->bridge);
  G_OBJECT_CLASS(zk_canvas_accessible_parent_class)->finalize(object);
}

gint canvasChildCount(AtkObject* object) { return childCount(canvasAccessibleOf(object)->bridge.get(), std::nullopt); }

AtkObject* canvasRefChild(AtkObject* object, gint index) {
  return childObject(canvasAccessibleOf(object)->bridge.get(), object, std::nullopt, index);
}

void zk_canvas_accessible_class_init(ZkCanvasAccessibleClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = canvasAccessibleFinalize;
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->initialize = canvasAccessibleInitialize;
  atk->get_n_children = canvasChildCount;
  atk->ref_child = canvasRefChild;
}

} // namespace

GType canvasAccessibleType() { return zk_canvas_accessible_get_type(); }

} // namespace zk::kit
