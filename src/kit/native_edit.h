// The host's native text field that a GTK window places over an Edit
// control's rectangle (the headless host has none: the Edit then takes
// keys itself). The Edit owns no native field; the host window does, and
// detaches it before it goes.
#pragma once

#include <string_view>

#include "kit/geometry.h"

namespace zk::kit {

class NativeEdit {
public:
  virtual ~NativeEdit() = default;
  virtual void setText(std::string_view text) = 0;
  virtual void setReadOnly(bool readOnly) = 0;
  // Window coordinates; hidden when not visible.
  virtual void place(const Rect& rect, bool visible) = 0;
  virtual void focus() = 0;
};

} // namespace zk::kit
