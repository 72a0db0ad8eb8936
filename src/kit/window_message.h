// Window messages: a number and two parameters, posted to a window from any
// thread and handled by its message hook on the main thread, in the order
// they were posted. Numbers from kUserMessage up belong to the program.
#pragma once

#include <cstdint>

namespace zk::kit {

constexpr uint32_t kUserMessage = 0x0400;

struct WindowMessage {
  uint32_t id = 0;
  int64_t wParam = 0;
  int64_t lParam = 0;
};

// System commands a window receives (the task bar, Alt+F4, its own
// buttons).
enum class SysCommand { close, minimize, restore };

} // namespace zk::kit
