// The table-driven half of the layout loader: each control class has one
// table of attribute name -> setter and a link to its base class's table.
// The loader looks a name up along that chain; nothing outside the tables
// knows which class takes which attribute.
//
// A setter parses the value text and calls the control's typed setter; it
// answers false for a value it cannot parse.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "kit/attribute_value.h"
#include "kit/image_spec.h"

namespace zk::kit {

class Control;

using AttributeSetter = std::function<bool(Control&, std::string_view)>;

enum class AttributeResult { ok, unknown, badValue };

class AttributeTable {
public:
  AttributeTable(const AttributeTable* base, std::map<std::string, AttributeSetter, std::less<>> setters)
      : base_(base), setters_(std::move(setters)) {}

  AttributeResult apply(Control& control, std::string_view name, std::string_view value) const {
    for (const AttributeTable* table = this; table; table = table->base_) {
      const auto found = table->setters_.find(name);
      if (found != table->setters_.end())
        return found->second(control, value) ? AttributeResult::ok : AttributeResult::badValue;
    }
    return AttributeResult::unknown;
  }
  bool knows(std::string_view name) const {
    for (const AttributeTable* table = this; table; table = table->base_) {
      if (table->setters_.count(name)) return true;
    }
    return false;
  }

private:
  const AttributeTable* base_;
  std::map<std::string, AttributeSetter, std::less<>> setters_;
};

// Setter makers: parse the text with the matching parser, then call T's
// typed setter.
template <class T, class V>
AttributeSetter parsed(void (T::*set)(V), std::optional<std::decay_t<V>> (*parse)(std::string_view)) {
  return [set, parse](Control& control, std::string_view text) {
    const auto value = parse(text);
    if (!value) return false;
    (static_cast<T&>(control).*set)(*value);
    return true;
  };
}

template <class T> AttributeSetter intAttribute(void (T::*set)(int)) { return parsed<T, int>(set, parseInt); }
template <class T> AttributeSetter boolAttribute(void (T::*set)(bool)) { return parsed<T, bool>(set, parseBool); }
template <class T> AttributeSetter colorAttribute(void (T::*set)(uint32_t)) {
  return parsed<T, uint32_t>(set, parseColor);
}
template <class T> AttributeSetter rectAttribute(void (T::*set)(const Rect&)) {
  return parsed<T, const Rect&>(set, parseRect);
}
template <class T> AttributeSetter sizeAttribute(void (T::*set)(const Size&)) {
  return parsed<T, const Size&>(set, parseSize);
}
template <class T> AttributeSetter textAttribute(void (T::*set)(std::string_view)) {
  return [set](Control& control, std::string_view text) {
    (static_cast<T&>(control).*set)(text);
    return true;
  };
}
// A text the setter checks itself: it answers false for a bad value.
template <class T> AttributeSetter checkedAttribute(bool (T::*set)(std::string_view)) {
  return [set](Control& control, std::string_view text) { return (static_cast<T&>(control).*set)(text); };
}
// Image attributes are checked when set: a value that is no image text is a
// bad value (a missing file is not: it only leaves the control without it).
template <class T> AttributeSetter imageAttribute(bool (T::*set)(std::string_view)) { return checkedAttribute(set); }
// An attribute the kit accepts and has no use for.
inline AttributeSetter ignoredAttribute() {
  return [](Control&, std::string_view) { return true; };
}

} // namespace zk::kit
