/*
 * Adds the AtkText interface to the node accessible type, so that a screen reader can read a
 * node's text. textInit fills the interface table, and the content queries fetch the text afresh
 * through textOf, so nothing is cached here. Offsets count UTF-8 characters, not bytes.
 */
#include "kit/accessible_text_atk.h"

#include <algorithm>
#include <string>

#include "kit/accessible_node_atk.h"

namespace zk::kit {

namespace {

struct ZkTextAccessible {
  ZkNodeAccessible parent;
};
struct ZkTextAccessibleClass {
  ZkNodeAccessibleClass parent;
};

void textInit(AtkTextIface* iface);

G_DEFINE_TYPE_WITH_CODE(ZkTextAccessible, zk_text_accessible, nodeAccessibleType(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, textInit))

void zk_text_accessible_init(ZkTextAccessible*) {}
void zk_text_accessible_class_init(ZkTextAccessibleClass*) {}

// Without a bridge the text is empty, and the node is not touched.
std::string textOf(AtkText* text) {
  return bridgeOf(ATK_OBJECT(text)) ? accessibleText(nodeOf(text)->members.node) : std::string();
}

gchar* textGet(AtkText* text, gint start, gint end) {
  const std::string all = textOf(text);
  const glong length = g_utf8_strlen(all.c_str(), -1);
  const glong from = std::clamp<glong>(start, 0, length);
  // A negative end means the whole rest. Clamping to from keeps the range ordered: on "hello", 3
  // to 99 gives "lo" and 4 to 2 gives an empty string.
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

} // namespace

GType textAccessibleType() { return zk_text_accessible_get_type(); }

} // namespace zk::kit
