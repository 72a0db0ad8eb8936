/*
 * Adds the AtkValue interface to the node accessible type, so that assistive tools can read a
 * node's value and range. valueInit fills the interface table with read functions only. Each of
 * them takes a fresh AccessibleValue from valueOf, so nothing is cached between calls.
 */
#include "kit/accessible_value_atk.h"

#include "kit/accessible_node_atk.h"

namespace zk::kit {

namespace {

struct ZkValueAccessible {
  ZkNodeAccessible parent;
};
struct ZkValueAccessibleClass {
  ZkNodeAccessibleClass parent;
};

void valueInit(AtkValueIface* iface);

G_DEFINE_TYPE_WITH_CODE(ZkValueAccessible, zk_value_accessible, nodeAccessibleType(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_VALUE, valueInit))

void zk_value_accessible_init(ZkValueAccessible*) {}
void zk_value_accessible_class_init(ZkValueAccessibleClass*) {}

// A missing bridge and a node without a value both give a default AccessibleValue, so callers need
// no failure path.
AccessibleValue valueOf(AtkValue* value) {
  if (!bridgeOf(ATK_OBJECT(value))) return {};
  return accessibleValue(nodeOf(value)->members.node).value_or(AccessibleValue{});
}

// ATK's own property notification hands in a value made for a double.
void setDouble(GValue* out, double v) {
  // An unset GValue is made a double first; one already holding another type is left unchanged.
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
    // The text is the position within the range, not the raw value: 30 in 20 to 60 gives "25%". An
    // empty or reversed range gives "0%", which avoids dividing by zero.
    const double span = v.max - v.min;
    *text = g_strdup_printf("%.0f%%", span > 0 ? (v.current - v.min) * 100.0 / span : 0.0);
  }
}

AtkRange* valueRange(AtkValue* value) {
  const AccessibleValue v = valueOf(value);
  // The caller owns the new range, which carries no description.
  return atk_range_new(v.min, v.max, nullptr);
}

void valueInit(AtkValueIface* iface) {
  iface->get_current_value = valueCurrent;
  iface->get_minimum_value = valueMinimum;
  iface->get_maximum_value = valueMaximum;
  iface->get_value_and_text = valueAndText;
  iface->get_range = valueRange;
}

} // namespace

GType valueAccessibleType() { return zk_value_accessible_get_type(); }

} // namespace zk::kit
