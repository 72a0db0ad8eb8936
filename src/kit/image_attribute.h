// An image attribute as a control keeps it: the text as written and its
// parsed form. Empty text: no image.
#pragma once

#include <string>
#include <string_view>

#include "kit/image_spec.h"

namespace zk::kit {

struct ImageAttribute {
  std::string text;
  ImageSpec spec;

  bool empty() const { return spec.file.empty(); }
  // False (and nothing changed) when the text is no image value.
  bool assign(std::string_view value) {
    auto parsed = parseImageSpec(value);
    if (!parsed) return false;
    text = std::string(value);
    spec = std::move(*parsed);
    return true;
  }
};

} // namespace zk::kit
