#include "kit/accessible_atk.h"

#include <memory>
#include <new>

#include "kit/accessible_bridge.h"
#include "kit/accessible_canvas_atk.h"

namespace zk::kit {

namespace {

// The drawing area: knows its core and, once a client asked, the bridge
// that its accessible object owns.
struct ZkCanvas {
  GtkDrawingArea parent;
  WindowCore* core;             // not owned; null once detached
  std::weak_ptr<Bridge> bridge; // made with the instance, destroyed when it is finalised
};
struct ZkCanvasClass {
  GtkDrawingAreaClass parent;
};

G_DEFINE_TYPE(ZkCanvas, zk_canvas, GTK_TYPE_DRAWING_AREA)

ZkCanvas* canvasOf(gpointer p) { return G_TYPE_CHECK_INSTANCE_CAST(p, zk_canvas_get_type(), ZkCanvas); }

void zk_canvas_init(ZkCanvas* self) {
  self->core = nullptr;
  new (&self->bridge) std::weak_ptr<Bridge>();
}

void canvasFinalize(GObject* object) {
  std::destroy_at(&canvasOf(object)->bridge);
  G_OBJECT_CLASS(zk_canvas_parent_class)->finalize(object);
}

void zk_canvas_class_init(ZkCanvasClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = canvasFinalize;
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), canvasAccessibleType());
}

} // namespace

WindowCore* canvasCore(GtkWidget* canvas) { return canvasOf(canvas)->core; }

void canvasKeepBridge(GtkWidget* canvas, std::weak_ptr<Bridge> bridge) { canvasOf(canvas)->bridge = std::move(bridge); }

// The widget comes with a floating reference, which the container it is put into takes over. The
// core is not owned and must stay alive until accessibleCanvasDetach.
GtkWidget* accessibleCanvasNew(WindowCore& core) {
  auto* canvas = static_cast<ZkCanvas*>(g_object_new(zk_canvas_get_type(), nullptr));
  canvas->core = &core;
  return GTK_WIDGET(canvas);
}

void accessibleCanvasChanged(GtkWidget* canvas) {
  if (auto bridge = canvasOf(canvas)->bridge.lock()) bridge->schedule();
}

void accessibleCanvasDetach(GtkWidget* canvas) {
  ZkCanvas* self = canvasOf(canvas);
  self->core = nullptr;
  if (auto bridge = self->bridge.lock()) bridge->detach();
  self->bridge.reset();
}

} // namespace zk::kit
