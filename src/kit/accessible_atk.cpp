#include "kit/accessible_atk.h"

#include <gtk/gtk-a11y.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kit/accessible_atk_states.h"
#include "kit/accessible_model.h"
#include "kit/window_core.h"

namespace zk::kit {

namespace {

struct Bridge;

// ---- GObject types ---------------------------------------------------------

// The drawing area: knows its core and, once a client asked, the bridge.
struct ZkCanvas {
  GtkDrawingArea parent;
  WindowCore* core;
  Bridge* bridge;
};
struct ZkCanvasClass {
  GtkDrawingAreaClass parent;
};

// The drawing area's accessible object: the window's accessible root.
struct ZkCanvasAccessible {
  GtkWidgetAccessible parent;
  Bridge* bridge;
};
struct ZkCanvasAccessibleClass {
  GtkWidgetAccessibleClass parent;
};

// One node of the tree. Subtypes add the interfaces of their roles.
struct ZkNodeAccessible {
  AtkObject parent;
  Bridge* bridge;
  AccessibleNode* node;
  std::string* name; // kept for get_name's answer
};
struct ZkNodeAccessibleClass {
  AtkObjectClass parent;
};
struct ZkTextAccessible {
  ZkNodeAccessible parent;
};
struct ZkTextAccessibleClass {
  ZkNodeAccessibleClass parent;
};
struct ZkValueAccessible {
  ZkNodeAccessible parent;
};
struct ZkValueAccessibleClass {
  ZkNodeAccessibleClass parent;
};
struct ZkListAccessible {
  ZkNodeAccessible parent;
};
struct ZkListAccessibleClass {
  ZkNodeAccessibleClass parent;
};

GType zk_canvas_get_type();
GType zk_canvas_accessible_get_type();
GType zk_node_accessible_get_type();
GType zk_text_accessible_get_type();
GType zk_value_accessible_get_type();
GType zk_list_accessible_get_type();

ZkCanvas* canvasOf(gpointer p) { return G_TYPE_CHECK_INSTANCE_CAST(p, zk_canvas_get_type(), ZkCanvas); }
ZkNodeAccessible* nodeOf(gpointer p) {
  return G_TYPE_CHECK_INSTANCE_CAST(p, zk_node_accessible_get_type(), ZkNodeAccessible);
}

// ---- The bridge between one core and its ATK objects -----------------------

// What clients were last told about one object (the window: no node).
struct Told {
  std::vector<AccessibleNode> children;
  AccessibleStates states;
  std::string name;
  std::optional<AccessibleValue> value;
  std::string text;
};

struct Bridge {
  WindowCore* core = nullptr;
  GtkWidget* canvas = nullptr;
  AtkObject* window = nullptr;                  // owns the bridge
  std::map<AccessibleNode, AtkObject*> objects; // one reference each
  std::map<std::optional<AccessibleNode>, Told> told;
  guint idle = 0;

  ~Bridge() {
    if (idle) g_source_remove(idle);
    for (auto& [node, object] : objects) {
      nodeOf(object)->bridge = nullptr;
      g_object_unref(object);
    }
  }

  std::vector<AccessibleNode> children(const std::optional<AccessibleNode>& parent) const {
    if (!core) return {};
    core->ensureLayout();
    return accessibleChildren(*core, parent);
  }

  Told look(const std::optional<AccessibleNode>& node) const {
    Told now;
    now.children = children(node);
    if (node) {
      now.states = accessibleStates(*core, *node);
      now.name = accessibleName(*core, *node);
      now.value = accessibleValue(*node);
      now.text = accessibleText(*node);
    }
    return now;
  }

  // The object of node, made on first use, under parent.
  AtkObject* objectFor(const AccessibleNode& node, AtkObject* parent) {
    if (auto at = objects.find(node); at != objects.end()) return at->second;
    GType type = zk_node_accessible_get_type();
    const AccessibleRole role = accessibleRole(node);
    if (role == AccessibleRole::label) type = zk_text_accessible_get_type();
    if (role == AccessibleRole::progressBar) type = zk_value_accessible_get_type();
    if (role == AccessibleRole::list) type = zk_list_accessible_get_type();
    auto* object = static_cast<AtkObject*>(g_object_new(type, nullptr));
    ZkNodeAccessible* self = nodeOf(object);
    self->bridge = this;
    *self->node = node;
    object->role = atkRole(role);
    atk_object_set_parent(object, parent);
    objects[node] = object;
    told[node] = look(node);
    return object;
  }

  static AtkRole atkRole(AccessibleRole role) {
    switch (role) {
    case AccessibleRole::pushButton: return ATK_ROLE_PUSH_BUTTON;
    case AccessibleRole::checkBox: return ATK_ROLE_CHECK_BOX;
    case AccessibleRole::radioButton: return ATK_ROLE_RADIO_BUTTON;
    case AccessibleRole::link: return ATK_ROLE_LINK;
    case AccessibleRole::label: return ATK_ROLE_LABEL;
    case AccessibleRole::textEntry: return ATK_ROLE_ENTRY;
    case AccessibleRole::comboBox: return ATK_ROLE_COMBO_BOX;
    case AccessibleRole::list: return ATK_ROLE_LIST;
    case AccessibleRole::listItem: return ATK_ROLE_LIST_ITEM;
    case AccessibleRole::progressBar: return ATK_ROLE_PROGRESS_BAR;
    case AccessibleRole::pageTabList: return ATK_ROLE_PAGE_TAB_LIST;
    case AccessibleRole::pageTab: return ATK_ROLE_PAGE_TAB;
    }
    return ATK_ROLE_UNKNOWN;
  }

  AtkObject* objectOf(const std::optional<AccessibleNode>& node) {
    if (!node) return window;
    auto at = objects.find(*node);
    return at == objects.end() ? nullptr : at->second;
  }

  void schedule() {
    if (idle || !core) return;
    idle = g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer self) -> gboolean {
          auto* bridge = static_cast<Bridge*>(self);
          bridge->idle = 0;
          bridge->announce();
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
  }

  // Compares every object that clients know with what the controls show
  // now and raises a signal for each difference.
  void announce() {
    if (!core) return;
    std::vector<std::optional<AccessibleNode>> known;
    for (const auto& [node, was] : told) known.push_back(node);
    AtkObject* newFocus = nullptr;
    for (const auto& node : known) {
      AtkObject* object = objectOf(node);
      if (!object) continue;
      const Told was = told[node];
      const Told now = look(node);
      told[node] = now;
      if (now.children != was.children) announceChildren(object, was.children, now.children);
      if (!node) continue;
      announceStates(object, accessibleRole(*node), was.states, now.states);
      if (now.states.focused && !was.states.focused) newFocus = object;
      if (now.name != was.name) g_object_notify(G_OBJECT(object), "accessible-name");
      if (now.value != was.value && now.value) {
        g_object_notify(G_OBJECT(object), "accessible-value");
        g_signal_emit_by_name(object, "value-changed", now.value->current, nullptr);
      }
      if (now.text != was.text) {
        g_signal_emit_by_name(object, "text-changed::delete", 0,
                              static_cast<gint>(g_utf8_strlen(was.text.c_str(), -1)));
        g_signal_emit_by_name(object, "text-changed::insert", 0,
                              static_cast<gint>(g_utf8_strlen(now.text.c_str(), -1)));
      }
    }
    if (newFocus) g_signal_emit_by_name(window, "active-descendant-changed", newFocus);
  }

  void announceChildren(AtkObject* parent, const std::vector<AccessibleNode>& was,
                        const std::vector<AccessibleNode>& now) {
    for (size_t i = was.size(); i-- > 0;) {
      if (std::find(now.begin(), now.end(), was[i]) != now.end()) continue;
      AtkObject* gone = objectFor(was[i], parent);
      g_signal_emit_by_name(parent, "children-changed::remove", static_cast<guint>(i), gone);
    }
    for (size_t i = 0; i < now.size(); ++i) {
      if (std::find(was.begin(), was.end(), now[i]) != was.end()) continue;
      g_signal_emit_by_name(parent, "children-changed::add", static_cast<guint>(i), objectFor(now[i], parent));
    }
  }

  // The table's states that differ between was and now, each announced.
  static void announceStates(AtkObject* object, AccessibleRole role, const AccessibleStates& was,
                             const AccessibleStates& now) {
    const auto before = atkStates(was, role);
    const auto after = atkStates(now, role);
    for (size_t i = 0; i < after.size(); ++i) {
      if (before[i].on != after[i].on) atk_object_notify_state_change(object, after[i].state, after[i].on);
    }
  }

  // Lets go of the core: every object turns defunct.
  void detach() {
    core = nullptr;
    canvas = nullptr;
    for (auto& [node, object] : objects) atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
  }
};

Bridge* bridgeOf(AtkObject* object) {
  ZkNodeAccessible* self = nodeOf(object);
  return self->bridge && self->bridge->core ? self->bridge : nullptr;
}

// The node's own children, as objects.
int childCount(Bridge* bridge, const std::optional<AccessibleNode>& node) {
  return bridge ? static_cast<int>(bridge->children(node).size()) : 0;
}

AtkObject* childObject(Bridge* bridge, AtkObject* parent, const std::optional<AccessibleNode>& node, gint index) {
  if (!bridge || index < 0) return nullptr;
  const auto children = bridge->children(node);
  if (index >= static_cast<int>(children.size())) return nullptr;
  return ATK_OBJECT(g_object_ref(bridge->objectFor(children[static_cast<size_t>(index)], parent)));
}

// ---- ZkNodeAccessible: AtkObject, AtkComponent, AtkAction ------------------

void nodeComponentInit(AtkComponentIface* iface);
void nodeActionInit(AtkActionIface* iface);

G_DEFINE_TYPE_WITH_CODE(ZkNodeAccessible, zk_node_accessible, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, nodeComponentInit)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, nodeActionInit))

void zk_node_accessible_init(ZkNodeAccessible* self) {
  self->bridge = nullptr;
  self->node = new AccessibleNode();
  self->name = new std::string();
}

void nodeFinalize(GObject* object) {
  ZkNodeAccessible* self = nodeOf(object);
  delete self->node;
  delete self->name;
  G_OBJECT_CLASS(zk_node_accessible_parent_class)->finalize(object);
}

const gchar* nodeGetName(AtkObject* object) {
  ZkNodeAccessible* self = nodeOf(object);
  // A name that code set stays first (ATK's own rule).
  if (object->name) return object->name;
  if (Bridge* bridge = bridgeOf(object)) *self->name = accessibleName(*bridge->core, *self->node);
  return self->name->c_str();
}

gint nodeChildCount(AtkObject* object) { return childCount(bridgeOf(object), *nodeOf(object)->node); }

AtkObject* nodeRefChild(AtkObject* object, gint index) {
  return childObject(bridgeOf(object), object, *nodeOf(object)->node, index);
}

gint nodeIndexInParent(AtkObject* object) {
  Bridge* bridge = bridgeOf(object);
  if (!bridge) return -1;
  AtkObject* parent = atk_object_get_parent(object);
  std::optional<AccessibleNode> parentNode;
  if (parent && G_TYPE_CHECK_INSTANCE_TYPE(parent, zk_node_accessible_get_type())) parentNode = *nodeOf(parent)->node;
  const auto siblings = bridge->children(parentNode);
  const auto at = std::find(siblings.begin(), siblings.end(), *nodeOf(object)->node);
  return at == siblings.end() ? -1 : static_cast<gint>(at - siblings.begin());
}

AtkStateSet* nodeStateSet(AtkObject* object) {
  AtkStateSet* set = atk_state_set_new();
  Bridge* bridge = bridgeOf(object);
  if (!bridge) {
    atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
    return set;
  }
  const AccessibleNode& node = *nodeOf(object)->node;
  // The core's focused control is the focus of the desktop only while the
  // canvas holds the keyboard focus.
  const bool canvasFocused = bridge->canvas && gtk_widget_has_focus(bridge->canvas);
  for (const AtkStateOn& s : atkStates(accessibleStates(*bridge->core, node), accessibleRole(node))) {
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
  Bridge* bridge = bridgeOf(ATK_OBJECT(component));
  if (!bridge || !bridge->canvas) return;
  const Rect rect = accessibleRect(*bridge->core, *nodeOf(component)->node);
  if (rect.empty()) return;
  gint originX = 0;
  gint originY = 0;
  if (coords == ATK_XY_SCREEN) {
    if (GdkWindow* window = gtk_widget_get_window(bridge->canvas)) gdk_window_get_origin(window, &originX, &originY);
  } else {
    gtk_widget_translate_coordinates(bridge->canvas, gtk_widget_get_toplevel(bridge->canvas), 0, 0, &originX, &originY);
  }
  *x = originX + rect.left;
  *y = originY + rect.top;
  *width = rect.width();
  *height = rect.height();
}

gboolean nodeGrabFocus(AtkComponent* component) {
  Bridge* bridge = bridgeOf(ATK_OBJECT(component));
  if (!bridge) return FALSE;
  Control* control = nodeOf(component)->node->control;
  const AccessibleNode& node = *nodeOf(component)->node;
  if (node.part == AccessibleNode::Part::list || !control->isFocusable() || !control->isEnabled()) return FALSE;
  if (bridge->canvas) gtk_widget_grab_focus(bridge->canvas);
  bridge->core->setFocus(control);
  return TRUE;
}

void nodeComponentInit(AtkComponentIface* iface) {
  iface->get_extents = nodeExtents;
  iface->grab_focus = nodeGrabFocus;
}

// Action: the user's click, run from the loop once the client's call has
// returned.
gint nodeActionCount(AtkAction* action) { return accessibleActionName(*nodeOf(action)->node).empty() ? 0 : 1; }

const gchar* nodeActionName(AtkAction* action, gint index) {
  if (index != 0) return nullptr;
  const std::string name = accessibleActionName(*nodeOf(action)->node);
  // The names are a few literals: keep them as interned strings.
  return name.empty() ? nullptr : g_intern_string(name.c_str());
}

gboolean nodeDoAction(AtkAction* action, gint index) {
  if (index != 0 || !bridgeOf(ATK_OBJECT(action)) || accessibleActionName(*nodeOf(action)->node).empty()) {
    return FALSE;
  }
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer object) -> gboolean {
        if (Bridge* bridge = bridgeOf(ATK_OBJECT(object))) accessibleActivate(*bridge->core, *nodeOf(object)->node);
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

// ---- ZkTextAccessible: a label's text --------------------------------------

void textInit(AtkTextIface* iface);

G_DEFINE_TYPE_WITH_CODE(ZkTextAccessible, zk_text_accessible, zk_node_accessible_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, textInit))

void zk_text_accessible_init(ZkTextAccessible*) {}
void zk_text_accessible_class_init(ZkTextAccessibleClass*) {}

std::string textOf(AtkText* text) {
  return bridgeOf(ATK_OBJECT(text)) ? accessibleText(*nodeOf(text)->node) : std::string();
}

gchar* textGet(AtkText* text, gint start, gint end) {
  const std::string all = textOf(text);
  const glong length = g_utf8_strlen(all.c_str(), -1);
  const glong from = std::clamp<glong>(start, 0, length);
  const glong to = end < 0 ? length : std::clamp<glong>(end, from, length);
  return g_utf8_substring(all.c_str(), from, to);
}

gint textCount(AtkText* text) { return static_cast<gint>(g_utf8_strlen(textOf(text).c_str(), -1)); }

gunichar textCharAt(AtkText* text, gint offset) {
  const std::string all = textOf(text);
  if (offset < 0 || offset >= g_utf8_strlen(all.c_str(), -1)) return 0;
  return g_utf8_get_char(g_utf8_offset_to_pointer(all.c_str(), offset));
}

gint textCaret(AtkText*) { return 0; }

void textInit(AtkTextIface* iface) {
  iface->get_text = textGet;
  iface->get_character_count = textCount;
  iface->get_character_at_offset = textCharAt;
  iface->get_caret_offset = textCaret;
}

// ---- ZkValueAccessible: a progress bar's value -----------------------------

void valueInit(AtkValueIface* iface);

G_DEFINE_TYPE_WITH_CODE(ZkValueAccessible, zk_value_accessible, zk_node_accessible_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_VALUE, valueInit))

void zk_value_accessible_init(ZkValueAccessible*) {}
void zk_value_accessible_class_init(ZkValueAccessibleClass*) {}

AccessibleValue valueOf(AtkValue* value) {
  if (!bridgeOf(ATK_OBJECT(value))) return {};
  return accessibleValue(*nodeOf(value)->node).value_or(AccessibleValue{});
}

// ATK's own property notification hands in a value made for a double.
void setDouble(GValue* out, double v) {
  if (!G_IS_VALUE(out)) g_value_init(out, G_TYPE_DOUBLE);
  if (G_VALUE_HOLDS_DOUBLE(out)) g_value_set_double(out, v);
}

void valueCurrent(AtkValue* value, GValue* out) { setDouble(out, valueOf(value).current); }
void valueMinimum(AtkValue* value, GValue* out) { setDouble(out, valueOf(value).min); }
void valueMaximum(AtkValue* value, GValue* out) { setDouble(out, valueOf(value).max); }

void valueAndText(AtkValue* value, gdouble* current, gchar** text) {
  const AccessibleValue v = valueOf(value);
  if (current) *current = v.current;
  if (text) {
    const double span = v.max - v.min;
    *text = g_strdup_printf("%.0f%%", span > 0 ? (v.current - v.min) * 100.0 / span : 0.0);
  }
}

AtkRange* valueRange(AtkValue* value) {
  const AccessibleValue v = valueOf(value);
  return atk_range_new(v.min, v.max, nullptr);
}

void valueInit(AtkValueIface* iface) {
  iface->get_current_value = valueCurrent;
  iface->get_minimum_value = valueMinimum;
  iface->get_maximum_value = valueMaximum;
  iface->get_value_and_text = valueAndText;
  iface->get_range = valueRange;
}

// ---- ZkListAccessible: the items of a combo's list, the chosen one selected -

void listInit(AtkSelectionIface* iface);

G_DEFINE_TYPE_WITH_CODE(ZkListAccessible, zk_list_accessible, zk_node_accessible_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_SELECTION, listInit))

void zk_list_accessible_init(ZkListAccessible*) {}
void zk_list_accessible_class_init(ZkListAccessibleClass*) {}

// The list's items and the index among them of the selected one (-1: none).
std::vector<AccessibleNode> listItems(AtkSelection* list, int& selected) {
  selected = -1;
  Bridge* bridge = bridgeOf(ATK_OBJECT(list));
  if (!bridge) return {};
  auto items = bridge->children(*nodeOf(list)->node);
  for (size_t i = 0; i < items.size(); ++i) {
    if (accessibleStates(*bridge->core, items[i]).selected) selected = static_cast<int>(i);
  }
  return items;
}

gboolean listAdd(AtkSelection* list, gint index) {
  int selected = 0;
  const auto items = listItems(list, selected);
  if (index < 0 || index >= static_cast<gint>(items.size())) return FALSE;
  return accessibleActivate(*bridgeOf(ATK_OBJECT(list))->core, items[static_cast<size_t>(index)]);
}

AtkObject* listRefSelection(AtkSelection* list, gint index) {
  int selected = 0;
  const auto items = listItems(list, selected);
  if (index != 0 || selected < 0) return nullptr;
  AtkObject* object = bridgeOf(ATK_OBJECT(list))->objectFor(items[static_cast<size_t>(selected)], ATK_OBJECT(list));
  return ATK_OBJECT(g_object_ref(object));
}

gint listSelectionCount(AtkSelection* list) {
  int selected = 0;
  listItems(list, selected);
  return selected >= 0 ? 1 : 0;
}

gboolean listIsSelected(AtkSelection* list, gint index) {
  int selected = 0;
  listItems(list, selected);
  return selected >= 0 && selected == index;
}

void listInit(AtkSelectionIface* iface) {
  iface->add_selection = listAdd;
  iface->ref_selection = listRefSelection;
  iface->get_selection_count = listSelectionCount;
  iface->is_child_selected = listIsSelected;
}

// ---- ZkCanvasAccessible: the window's accessible root ----------------------

G_DEFINE_TYPE(ZkCanvasAccessible, zk_canvas_accessible, GTK_TYPE_WIDGET_ACCESSIBLE)

void zk_canvas_accessible_init(ZkCanvasAccessible* self) { self->bridge = nullptr; }

ZkCanvasAccessible* canvasAccessibleOf(gpointer p) {
  return G_TYPE_CHECK_INSTANCE_CAST(p, zk_canvas_accessible_get_type(), ZkCanvasAccessible);
}

void canvasAccessibleInitialize(AtkObject* object, gpointer data) {
  ATK_OBJECT_CLASS(zk_canvas_accessible_parent_class)->initialize(object, data);
  ZkCanvas* canvas = canvasOf(data);
  auto* bridge = new Bridge();
  bridge->core = canvas->core;
  bridge->canvas = GTK_WIDGET(canvas);
  bridge->window = object;
  bridge->told[std::nullopt] = bridge->look(std::nullopt);
  canvasAccessibleOf(object)->bridge = bridge;
  canvas->bridge = bridge;
  object->role = ATK_ROLE_PANEL;
}

void canvasAccessibleFinalize(GObject* object) {
  Bridge* bridge = canvasAccessibleOf(object)->bridge;
  if (bridge && bridge->canvas) canvasOf(bridge->canvas)->bridge = nullptr;
  delete bridge;
  G_OBJECT_CLASS(zk_canvas_accessible_parent_class)->finalize(object);
}

gint canvasChildCount(AtkObject* object) { return childCount(canvasAccessibleOf(object)->bridge, std::nullopt); }

AtkObject* canvasRefChild(AtkObject* object, gint index) {
  return childObject(canvasAccessibleOf(object)->bridge, object, std::nullopt, index);
}

void zk_canvas_accessible_class_init(ZkCanvasAccessibleClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = canvasAccessibleFinalize;
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->initialize = canvasAccessibleInitialize;
  atk->get_n_children = canvasChildCount;
  atk->ref_child = canvasRefChild;
}

// ---- ZkCanvas: the drawing area ----------------------------------------------

G_DEFINE_TYPE(ZkCanvas, zk_canvas, GTK_TYPE_DRAWING_AREA)

void zk_canvas_init(ZkCanvas* self) {
  self->core = nullptr;
  self->bridge = nullptr;
}

void zk_canvas_class_init(ZkCanvasClass* klass) {
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), zk_canvas_accessible_get_type());
}

} // namespace

GtkWidget* accessibleCanvasNew(WindowCore& core) {
  auto* canvas = static_cast<ZkCanvas*>(g_object_new(zk_canvas_get_type(), nullptr));
  canvas->core = &core;
  return GTK_WIDGET(canvas);
}

void accessibleCanvasChanged(GtkWidget* canvas) {
  if (Bridge* bridge = canvasOf(canvas)->bridge) bridge->schedule();
}

void accessibleCanvasDetach(GtkWidget* canvas) {
  ZkCanvas* self = canvasOf(canvas);
  self->core = nullptr;
  if (Bridge* bridge = self->bridge) {
    if (bridge->idle) g_source_remove(bridge->idle);
    bridge->idle = 0;
    bridge->detach();
  }
  self->bridge = nullptr;
}

} // namespace zk::kit
