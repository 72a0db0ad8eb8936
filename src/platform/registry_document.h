// The text of a registry store file: an XML document of keys, each holding
// named string values and multi-string lists.
//
//   <registry>
//     <key path="SOFTWARE\GuidGuid13">
//       <value name="guid" type="sz">6F9619FF-...</value>
//       <value name="list" type="multi_sz"><string>a</string><string>b</string></value>
//     </key>
//   </registry>
//
// Names, paths and texts keep their bytes exactly: control characters, DEL
// and "%" are written as "%XX" (XML cannot carry most control characters,
// and a parser folds CR LF into LF), and so are the spaces of a text that
// holds nothing else (a parser drops such a text). parse(render(d)) gives d
// again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zk::platform::registry {

struct Value {
  std::string name;
  bool multi = false;
  std::string text;               // when !multi
  std::vector<std::string> items; // when multi

  bool operator==(const Value&) const = default;
};

struct Key {
  std::string path;
  std::vector<Value> values;

  bool operator==(const Key&) const = default;
};

using Document = std::vector<Key>;

// False (document empty) when text is not a valid store: not XML, another
// root element, an element or value type it does not know, a key or value
// without its name, or a broken "%XX".
bool parse(std::string_view text, Document& document);

std::string render(const Document& document);

} // namespace zk::platform::registry
