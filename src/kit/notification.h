// A notification a control raises ("click", "link", "itemselect",
// "selectchanged", "textchanged", "tabselect"), delivered at once, on the
// main thread, to the window's listeners.
#pragma once

#include <cstdint>
#include <string>

namespace zk::kit {

class Control;

struct Notification {
  std::string type;
  Control* sender = nullptr; // valid during delivery
  std::string senderName;
  int64_t wParam = 0;
  int64_t lParam = 0;
};

class NotifyListener {
public:
  virtual ~NotifyListener() = default;
  virtual void notify(Notification& notification) = 0;
};

} // namespace zk::kit
