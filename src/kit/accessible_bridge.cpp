/*
 * Keeps a snapshot in told_ for the window and for each node that has an object, and turns later
 * differences into ATK signals. objectFor() makes an object and its first snapshot together;
 * schedule() queues one idle run of announce(), which looks at the known nodes again, stores what
 * it finds and signals what changed. A node that nobody has asked for costs nothing until it turns
 * up as a new child of a known parent. Once detach() has cleared the core, scheduling and
 * announcing do nothing.
 */
#include "kit/accessible_bridge.h"

#include <algorithm>

#include "kit/accessible_atk_states.h"
#include "kit/accessible_list_atk.h"
#include "kit/accessible_node_atk.h"
#include "kit/accessible_text_atk.h"
#include "kit/accessible_value_atk.h"
#include "kit/window_core.h"

namespace zk::kit {

namespace {

AtkRole atkRole(AccessibleRole role) {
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

// The table's states that differ between was and now, each announced.
void announceStates(AtkObject* object, AccessibleRole role, const AccessibleStates& was, const AccessibleStates& now) {
  // Both lists come from the same table, so index i is the same state in each. A control that is
  // disabled differs twice, in ENABLED and SENSITIVE; a label that becomes multi-line gains
  // MULTI_LINE and loses SINGLE_LINE.
  const auto before = atkStates(was, role);
  const auto after = atkStates(now, role);
  for (size_t i = 0; i < after.size(); ++i) {
    if (before[i].on != after[i].on) atk_object_notify_state_change(object, after[i].state, after[i].on);
  }
}

} // namespace

// The window's snapshot is taken here because it never passes through objectFor(). No reference is
// taken on window, which itself owns the bridge.
Bridge::Bridge(WindowCore* core, GtkWidget* canvas, AtkObject* window) : core_(core), canvas_(canvas), window_(window) {
  told_[std::nullopt] = look(std::nullopt);
}

Bridge::~Bridge() {
  // The idle source holds a bare pointer to this bridge and must not outlive it.
  if (idle_) g_source_remove(idle_);
  for (auto& [node, object] : objects_) g_object_unref(object);
}

std::vector<AccessibleNode> Bridge::children(const std::optional<AccessibleNode>& parent) const {
  if (!core_) return {};
  core_->ensureLayout();
  return accessibleChildren(*core_, parent);
}

Told Bridge::look(const std::optional<AccessibleNode>& node) const {
  Told now;
  now.children = children(node);
  if (node) {
    now.states = accessibleStates(*core_, *node);
    now.name = accessibleName(*core_, *node);
    now.value = accessibleValue(*node);
    now.text = accessibleText(*node);
  }
  return now;
}

AtkObject* Bridge::objectFor(const AccessibleNode& node, AtkObject* parent) {
  if (auto at = objects_.find(node); at != objects_.end()) return at->second;
  GType type = nodeAccessibleType();
  const AccessibleRole role = accessibleRole(node);
  if (role == AccessibleRole::label) type = textAccessibleType();
  if (role == AccessibleRole::progressBar) type = valueAccessibleType();
  if (role == AccessibleRole::list) type = listAccessibleType();
  AtkObject* object = nodeAccessibleNew(type, atkRole(role), shared_from_this(), node, parent);
  objects_[node] = object;
  // Later changes are measured from this moment.
  told_[node] = look(node);
  return object;
}

AtkObject* Bridge::objectOf(const std::optional<AccessibleNode>& node) {
  if (!node) return window_;
  auto at = objects_.find(*node);
  return at == objects_.end() ? nullptr : at->second;
}

void Bridge::schedule() {
  if (idle_ || !core_) return;
  idle_ = g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer self) -> gboolean {
        auto* bridge = static_cast<Bridge*>(self);
        // Cleared first: the source ends with this call, so its id must not be removed later, and
        // a schedule() made during announce() can queue another run.
        bridge->idle_ = 0;
        bridge->announce();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void Bridge::announce() {
  if (!core_) return;
  // announceChildren() can add entries to told_ through objectFor(). Walking a copy of the keys
  // keeps those out of this round; their snapshots are fresh anyway.
  std::vector<std::optional<AccessibleNode>> known;
  for (const auto& [node, was] : told_) known.push_back(node);
  AtkObject* newFocus = nullptr;
  for (const auto& node : known) {
    AtkObject* object = objectOf(node);
    if (!object) continue;
    const Told was = told_[node];
    const Told now = look(node);
    told_[node] = now;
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
      // The whole text is swapped, counted in characters, not bytes: "OK" to "Né" deletes 2 at 0
      // and inserts 2, though the new text has 3 bytes.
      g_signal_emit_by_name(object, "text-changed::delete", 0, static_cast<gint>(g_utf8_strlen(was.text.c_str(), -1)));
      g_signal_emit_by_name(object, "text-changed::insert", 0, static_cast<gint>(g_utf8_strlen(now.text.c_str(), -1)));
    }
  }
  // Sent after the loop, so that the old object's loss of focus is announced before the new one is
  // named.
  if (newFocus) g_signal_emit_by_name(window_, "active-descendant-changed", newFocus);
}

void Bridge::announceChildren(AtkObject* parent, const std::vector<AccessibleNode>& was,
                              const std::vector<AccessibleNode>& now) {
  // Backwards, so that each index still fits what remains. From A, B, C to B, D: C goes at 2, A at
  // 0, then D is added at 1.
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

void Bridge::detach() {
  if (idle_) g_source_remove(idle_);
  idle_ = 0;
  core_ = nullptr;
  canvas_ = nullptr;
  // The core is already cleared here, so a client that reads an object in reply gets the defunct
  // state set.
  for (auto& [node, object] : objects_) atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
}

} // namespace zk::kit
