/*
 * Answers ATK's questions about one node by asking the model at the time of the call, so apart
 * from the last name no answer is stored. Every path to the controls starts at bridgeOf(), which
 * gives null once the bridge or its core is gone; the callers then return zero, null, FALSE or a
 * defunct state. Reads are answered at once, while a click is queued on the main loop. The
 * canvas's object shares childCount() and childObject(), and the subtypes build on the same
 * members.
 */
#include "kit/accessible_node_atk.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <new>

#include "kit/accessible_atk_states.h"
#include "kit/accessible_bridge.h"
#include "kit/window_core.h"

namespace zk::kit {

namespace {

void nodeComponentInit(AtkComponentIface* iface);
void nodeActionInit(AtkActionIface* iface);

G_DEFINE_TYPE_WITH_CODE(ZkNodeAccessible, zk_node_accessible, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, nodeComponentInit)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, nodeActionInit))

void zk_node_accessible_init(ZkNodeAccessible* self) { new (&self->members) ZkNodeAccessible::Members(); }

void nodeFinalize(GObject* object) {
  std::destroy_at(&nodeOf(object)->members);
  G_OBJECT_CLASS(zk_node_accessible_parent_class)->finalize(object);
}

const AccessibleNode& nodeAt(gpointer object) { return nodeOf(object)->members.node; }

const gchar* nodeGetName(AtkObject* object) {
  std::string& name = nodeOf(object)->members.name;
  // A name that code set stays first (ATK's own rule).
  if (object->name) return object->name;
  // ATK's caller does not free the name, so the text has to live on in the object; the pointer
  // holds until the next call changes it. Once the bridge is gone, the last name read is given
  // again.
  if (auto bridge = bridgeOf(object)) name = accessibleName(*bridge->core(), nodeAt(object));
  return name.c_str();
}

gint nodeChildCount(AtkObject* object) { return childCount(bridgeOf(object).get(), nodeAt(object)); }

AtkObject* nodeRefChild(AtkObject* object, gint index) {
  return childObject(bridgeOf(object).get(), object, nodeAt(object), index);
}

gint nodeIndexInParent(AtkObject* object) {
  auto bridge = bridgeOf(object);
  if (!bridge) return -1;
  AtkObject* parent = atk_object_get_parent(object);
  std::optional<AccessibleNode> parentNode;
  // When the parent is the canvas's object, parentNode stays empty, which asks for the window's
  // top level.
  if (parent && G_TYPE_CHECK_INSTANCE_TYPE(parent, nodeAccessibleType())) parentNode = nodeAt(parent);
  const auto siblings = bridge->children(parentNode);
  const auto at = std::find(siblings.begin(), siblings.end(), nodeAt(object));
  // A node that has left the tree, or is hidden from it now, has no place and gives -1.
  return at == siblings.end() ? -1 : static_cast<gint>(at - siblings.begin());
}

AtkStateSet* nodeStateSet(AtkObject* object) {
  AtkStateSet* set = atk_state_set_new();
  auto bridge = bridgeOf(object);
  if (!bridge) {
    // Defunct stands alone: without a core the node's control must not be read.
    atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
    return set;
  }
  const AccessibleNode& node = nodeAt(object);
  // The core's focused control is the focus of the desktop only while the
  // canvas holds the keyboard focus.
  const bool canvasFocused = bridge->canvas() && gtk_widget_has_focus(bridge->canvas());
  for (const AtkStateOn& s : atkStates(accessibleStates(*bridge->core(), node), accessibleRole(node))) {
    if (s.on && (s.state != ATK_STATE_FOCUSED || canvasFocused)) atk_state_set_add_state(set, s.state);
  }
  return set;
}

void zk_node_accessible_class_init(ZkNodeAccessibleClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = nodeFinalize;
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->get_name = nodeGetName;
  atk->get_n_children = nodeChildCount;
  atk->ref_child = nodeRefChild;
  atk->get_index_in_parent = nodeIndexInParent;
  atk->ref_state_set = nodeStateSet;
}

// Component: where the node is, and the keyboard focus.
void nodeExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords) {
  *x = *y = *width = *height = 0;
  auto bridge = bridgeOf(ATK_OBJECT(component));
  if (!bridge || !bridge->canvas()) return;
  GtkWidget* canvas = bridge->canvas();
  const Rect rect = accessibleRect(*bridge->core(), nodeAt(component));
  // The zeros set at the start remain the answer for an object that is not on screen.
  if (rect.empty()) return;
  gint originX = 0;
  gint originY = 0;
  // The rectangle is relative to the canvas, so the canvas's own origin is added, on the screen or
  // within the toplevel. With an origin of 100, 50 and a rectangle at 10, 20 the answer is 110,
  // 70.
  if (coords == ATK_XY_SCREEN) {
    if (GdkWindow* window = gtk_widget_get_window(canvas)) gdk_window_get_origin(window, &originX, &originY);
  } else {
    gtk_widget_translate_coordinates(canvas, gtk_widget_get_toplevel(canvas), 0, 0, &originX, &originY);
  }
  *x = originX + rect.left;
  *y = originY + rect.top;
  *width = rect.width();
  *height = rect.height();
}

gboolean nodeGrabFocus(AtkComponent* component) {
  auto bridge = bridgeOf(ATK_OBJECT(component));
  if (!bridge) return FALSE;
  const AccessibleNode& node = nodeAt(component);
  Control* control = node.control;
  // A combo's list is refused because its control is the combo itself. A link passes if its label
  // can take the focus, and the label as a whole then gets it.
  if (node.part == AccessibleNode::Part::list || !control->isFocusable() || !control->isEnabled()) return FALSE;
  // Both steps are needed: nodeStateSet() reports FOCUSED when the core's control has the focus
  // and the canvas holds the keyboard.
  if (bridge->canvas()) gtk_widget_grab_focus(bridge->canvas());
  bridge->core()->setFocus(control);
  return TRUE;
}

void nodeComponentInit(AtkComponentIface* iface) {
  iface->get_extents = nodeExtents;
  iface->grab_focus = nodeGrabFocus;
}

// Action: the user's click, run from the loop once the client's call has
// returned.
gint nodeActionCount(AtkAction* action) { return accessibleActionName(nodeAt(action)).empty() ? 0 : 1; }

const gchar* nodeActionName(AtkAction* action, gint index) {
  if (index != 0) return nullptr;
  const std::string name = accessibleActionName(nodeAt(action));
  // The names are a few literals: keep them as interned strings.
  return name.empty() ? nullptr : g_intern_string(name.c_str());
}

gboolean nodeDoAction(AtkAction* action, gint index) {
  // TRUE means that the click is queued, not that it worked: the control may be disabled or gone
  // before the loop gets to it.
  if (index != 0 || !bridgeOf(ATK_OBJECT(action)) || accessibleActionName(nodeAt(action)).empty()) return FALSE;
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer object) -> gboolean {
        // The bridge is looked up again, since the core may have been detached after the request
        // was queued.
        if (auto bridge = bridgeOf(ATK_OBJECT(object))) accessibleActivate(*bridge->core(), nodeAt(object));
        return G_SOURCE_REMOVE;
      },
      g_object_ref(action), g_object_unref);
  return TRUE;
}

void nodeActionInit(AtkActionIface* iface) {
  iface->get_n_actions = nodeActionCount;
  iface->get_name = nodeActionName;
  iface->do_action = nodeDoAction;
}

} // namespace

GType nodeAccessibleType() { return zk_node_accessible_get_type(); }

AtkObject* nodeAccessibleNew(GType type, AtkRole role, const std::shared_ptr<Bridge>& bridge,
                             const AccessibleNode& node, AtkObject* parent) {
  // The type must be the node type or derive from it: its instance init constructs the members
  // that are filled in next.
  auto* object = static_cast<AtkObject*>(g_object_new(type, nullptr));
  ZkNodeAccessible::Members& members = nodeOf(object)->members;
  members.bridge = bridge;
  members.node = node;
  object->role = role;
  atk_object_set_parent(object, parent);
  return object;
}

ZkNodeAccessible* nodeOf(gpointer object) {
  return G_TYPE_CHECK_INSTANCE_CAST(object, nodeAccessibleType(), ZkNodeAccessible);
}

std::shared_ptr<Bridge> bridgeOf(AtkObject* object) {
  auto bridge = nodeOf(object)->members.bridge.lock();
  // One null covers both a destroyed bridge and a detached one, so callers can use core()
  // unchecked. The shared pointer returned keeps the bridge alive while they work.
  return bridge && bridge->core() ? bridge : nullptr;
}

int childCount(const Bridge* bridge, const std::optional<AccessibleNode>& node) {
  return bridge ? static_cast<int>(bridge->children(node).size()) : 0;
}

AtkObject* childObject(Bridge* bridge, AtkObject* parent, const std::optional<AccessibleNode>& node, gint index) {
  if (!bridge || index < 0) return nullptr;
  const auto children = bridge->children(node);
  // The children are read anew, so an index from an earlier count may now be past the end.
  if (index >= static_cast<int>(children.size())) return nullptr;
  // objectFor() lends the bridge's own reference, while ref_child must give the caller one to
  // release, hence the extra reference.
  return ATK_OBJECT(g_object_ref(bridge->objectFor(children[static_cast<size_t>(index)], parent)));
}

} // namespace zk::kit
