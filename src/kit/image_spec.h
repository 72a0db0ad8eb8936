// The value of an image attribute: a plain file name, or a list such as
// "file='skin\x.png' source='0,0,200,40' corner='4,4,4,4' mask='0xffff00ff'".
//
//   file    package path ("\\" or "/") or a name of the image cache
//   source  part of the image to draw (default: all of it)
//   dest    where to draw inside the control (default: the whole control)
//   corner  nine-slice edges kept unscaled: left, top, right, bottom
//   mask    colour that becomes transparent
//   fade    opacity 0..255
//   xtiled, ytiled  repeat instead of stretching
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kit/geometry.h"

namespace zk::kit {

struct ImageSpec {
  std::string file;
  std::optional<Rect> source;
  std::optional<Rect> dest;
  Rect corner{};
  std::optional<uint32_t> mask;
  int fade = 255;
  bool xtiled = false;
  bool ytiled = false;
};

// nullopt when the text names keys it does not know or has bad values; an
// empty text gives an empty file (no image).
std::optional<ImageSpec> parseImageSpec(std::string_view text);

} // namespace zk::kit
