// Parsers for the value texts of layout attributes. Each answers nullopt for
// a text it does not accept, so that the layout check can name the attribute.
//
// Colours are "#AARRGGBB", "#RRGGBB" (opaque) or "0xAARRGGBB"; rectangles are
// "l,t,r,b"; sizes "w,h"; booleans "true" or "false".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/geometry.h"

namespace zk::kit {

std::optional<int> parseInt(std::string_view text);
std::optional<bool> parseBool(std::string_view text);
std::optional<uint32_t> parseColor(std::string_view text);
std::optional<Rect> parseRect(std::string_view text);
std::optional<Size> parseSize(std::string_view text);

// "name=\"value\" other='value'" as used by Default values: the pairs in
// order; nullopt when the text is not such a list.
std::optional<std::vector<std::pair<std::string, std::string>>> parseAttributeList(std::string_view text);

std::string toLower(std::string_view text);
bool equalsNoCase(std::string_view a, std::string_view b);

} // namespace zk::kit
