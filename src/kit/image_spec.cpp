/*
 * Turns the text of an image attribute into an ImageSpec, either a bare file name or a list of
 * key='value' pairs. Pairs are read in order, so a repeated key keeps its last value, and one bad
 * pair rejects the whole text.
 */
#include "kit/image_spec.h"

#include "kit/attribute_value.h"

namespace zk::kit {

std::optional<ImageSpec> parseImageSpec(std::string_view text) {
  ImageSpec spec;
  // An equals sign followed by a quote marks a list, so a file name such as a=b.png still counts
  // as a plain name.
  const bool isList = text.find("='") != std::string_view::npos || text.find("=\"") != std::string_view::npos;
  if (!isList) {
    spec.file = std::string(text);
    return spec;
  }
  const auto pairs = parseAttributeList(text);
  if (!pairs) return std::nullopt;
  for (const auto& [key, value] : *pairs) {
    if (key == "file" || key == "res") {
      spec.file = value;
    } else if (key == "restype") {
      // Where the file comes from is always the skin package here.
    } else if (key == "source" || key == "dest" || key == "corner") {
      const auto rect = parseRect(value);
      if (!rect) return std::nullopt;
      if (key == "source") spec.source = *rect;
      if (key == "dest") spec.dest = *rect;
      if (key == "corner") spec.corner = *rect;
    } else if (key == "mask") {
      const auto color = parseColor(value);
      if (!color) return std::nullopt;
      spec.mask = *color;
    } else if (key == "fade") {
      const auto fade = parseInt(value);
      // 0 and 255 are both accepted; 256 gives nullopt rather than being clamped.
      if (!fade || *fade < 0 || *fade > 255) return std::nullopt;
      spec.fade = *fade;
    } else if (key == "xtiled" || key == "ytiled" || key == "hole") {
      const auto flag = parseBool(value);
      if (!flag) return std::nullopt;
      if (key == "xtiled") spec.xtiled = *flag;
      if (key == "ytiled") spec.ytiled = *flag;
    } else {
      return std::nullopt;
    }
  }
  return spec;
}

} // namespace zk::kit
