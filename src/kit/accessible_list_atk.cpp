/*
 * Adds ATK's selection interface to the node object for a list with at most one selected item.
 * Each call reads the items afresh through listItems(), so no selection is stored here that could
 * go stale. Choosing an item goes through the same activation as a user's click.
 */
#include "kit/accessible_list_atk.h"

#include <vector>

#include "kit/accessible_bridge.h"
#include "kit/accessible_node_atk.h"

namespace zk::kit {

namespace {

struct ZkListAccessible {
  ZkNodeAccessible parent;
};
struct ZkListAccessibleClass {
  ZkNodeAccessibleClass parent;
};

void listInit(AtkSelectionIface* iface);

G_DEFINE_TYPE_WITH_CODE(ZkListAccessible, zk_list_accessible, nodeAccessibleType(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_SELECTION, listInit))

void zk_list_accessible_init(ZkListAccessible*) {}
// Nothing to set up: the parent type constructs the members and supplies the name, children and
// states.
void zk_list_accessible_class_init(ZkListAccessibleClass*) {}

// The list's items and the index among them of the selected one (-1: none).
std::vector<AccessibleNode> listItems(const Bridge* bridge, AtkSelection* list, int& selected) {
  selected = -1;
  if (!bridge) return {};
  auto items = bridge->children(nodeOf(list)->members.node);
  for (size_t i = 0; i < items.size(); ++i) {
    // If more than one item reports itself selected, the last one counts.
    if (accessibleStates(*bridge->core(), items[i]).selected) selected = static_cast<int>(i);
  }
  return items;
}

gboolean listAdd(AtkSelection* list, gint index) {
  auto bridge = bridgeOf(ATK_OBJECT(list));
  int selected = 0;
  const auto items = listItems(bridge.get(), list, selected);
  // Without a bridge the list is empty, so this check also guards the use of bridge below.
  if (index < 0 || index >= static_cast<gint>(items.size())) return FALSE;
  return accessibleActivate(*bridge->core(), items[static_cast<size_t>(index)]);
}

AtkObject* listRefSelection(AtkSelection* list, gint index) {
  auto bridge = bridgeOf(ATK_OBJECT(list));
  int selected = 0;
  const auto items = listItems(bridge.get(), list, selected);
  // The index counts selected items, not children: with the third item chosen, index 0 returns
  // that item and index 1 returns null.
  if (index != 0 || selected < 0) return nullptr;
  AtkObject* object = bridge->objectFor(items[static_cast<size_t>(selected)], ATK_OBJECT(list));
  return ATK_OBJECT(g_object_ref(object));
}

gint listSelectionCount(AtkSelection* list) {
  int selected = 0;
  listItems(bridgeOf(ATK_OBJECT(list)).get(), list, selected);
  return selected >= 0 ? 1 : 0;
}

gboolean listIsSelected(AtkSelection* list, gint index) {
  int selected = 0;
  listItems(bridgeOf(ATK_OBJECT(list)).get(), list, selected);
  // Here index is a child's place. The first test matters when nothing is selected: an index of -1
  // would otherwise equal the -1 that means none.
  return selected >= 0 && selected == index;
}

void listInit(AtkSelectionIface* iface) {
  iface->add_selection = listAdd;
  iface->ref_selection = listRefSelection;
  iface->get_selection_count = listSelectionCount;
  iface->is_child_selected = listIsSelected;
}

} // namespace

GType listAccessibleType() { return zk_list_accessible_get_type(); }

} // namespace zk::kit
