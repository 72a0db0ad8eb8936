// The attributes of a layout's Window element: size, caption area (the part
// that drags the window: left, top, right margin, bottom), size box, round
// corners, minimum and maximum size, transparency, and the window-wide text
// and link colours.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/attribute_table.h"
#include "kit/geometry.h"

namespace zk::kit {

struct WindowSpec {
  Size size{600, 400};
  Rect caption{};
  Rect sizeBox{};
  Size roundCorner{};
  Size minInfo{};
  Size maxInfo{};
  bool bkTrans = false;
  int alpha = 255;
  bool showDirty = false;
  uint32_t defaultTextColor = 0xFF000000;
  uint32_t disabledTextColor = 0xFFA7A6AA;
  uint32_t selectedColor = 0xFFBAE4FF;
  uint32_t linkColor = 0xFF0000FF;
  uint32_t linkHoverColor = 0xFFD3215F;

  // Whether p (client coordinates) lies in the caption area of a client of
  // that size. A caption bottom of 0 means no caption.
  bool inCaption(Point p, Size client) const;
};

AttributeResult applyWindowAttribute(WindowSpec& spec, std::string_view name, std::string_view value);

} // namespace zk::kit
