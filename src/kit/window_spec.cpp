/*
 * Turns the text attributes of a layout's Window element into fields of a WindowSpec. A table
 * pairs each attribute name with a setter that joins a parser to a member, and
 * applyWindowAttribute looks the name up and reports an unknown name apart from a bad value.
 */
#include "kit/window_spec.h"

#include <functional>
#include <map>

namespace zk::kit {

// The caption's right is a margin from the client's right edge, while its bottom is a y
// coordinate. With caption 0,0,60,40 and a client 600 wide, x from 0 to 539 and y from 0 to 39
// drag the window.
bool WindowSpec::inCaption(Point p, Size client) const {
  return p.x >= caption.left && p.x < client.width - caption.right && p.y >= caption.top && p.y < caption.bottom;
}

namespace {

using WindowSetter = std::function<bool(WindowSpec&, std::string_view)>;

// Text the parser rejects leaves the member at its earlier value.
template <class V> WindowSetter field(V WindowSpec::*member, std::optional<V> (*parse)(std::string_view)) {
  return [member, parse](WindowSpec& spec, std::string_view text) {
    const auto value = parse(text);
    if (!value) return false;
    spec.*member = *value;
    return true;
  };
}

// Built once, on first use; std::less<> lets find take a string_view without making a string.
const std::map<std::string, WindowSetter, std::less<>>& windowSetters() {
  static const std::map<std::string, WindowSetter, std::less<>> setters{
      {"size", field(&WindowSpec::size, parseSize)},
      {"caption", field(&WindowSpec::caption, parseRect)},
      {"sizebox", field(&WindowSpec::sizeBox, parseRect)},
      {"roundcorner", field(&WindowSpec::roundCorner, parseSize)},
      {"mininfo", field(&WindowSpec::minInfo, parseSize)},
      {"maxinfo", field(&WindowSpec::maxInfo, parseSize)},
      {"bktrans", field(&WindowSpec::bkTrans, parseBool)},
      {"alpha", field(&WindowSpec::alpha, parseInt)},
      {"showdirty", field(&WindowSpec::showDirty, parseBool)},
      {"defaultfontcolor", field(&WindowSpec::defaultTextColor, parseColor)},
      {"disabledfontcolor", field(&WindowSpec::disabledTextColor, parseColor)},
      {"selectedcolor", field(&WindowSpec::selectedColor, parseColor)},
      {"linkcolor", field(&WindowSpec::linkColor, parseColor)},
      {"linkhovercolor", field(&WindowSpec::linkHoverColor, parseColor)},
  };
  return setters;
}

} // namespace

AttributeResult applyWindowAttribute(WindowSpec& spec, std::string_view name, std::string_view value) {
  const auto& setters = windowSetters();
  const auto found = setters.find(name);
  if (found == setters.end()) return AttributeResult::unknown;
  return found->second(spec, value) ? AttributeResult::ok : AttributeResult::badValue;
}

} // namespace zk::kit
