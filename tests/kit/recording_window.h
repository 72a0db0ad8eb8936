// A window of any layout of a package that records the notifications,
// messages and timer ticks it receives, for tests of the kit.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kit/window_impl_base.h"

namespace zk::kittest {

struct Received {
  std::string type;
  std::string sender;
  int64_t wParam = 0;
  int64_t lParam = 0;
  bool operator==(const Received&) const = default;
};

class RecordingWindow : public kit::WindowImplBase {
public:
  explicit RecordingWindow(std::string layout, std::string className = "TEST_UI_Frame")
      : layout_(std::move(layout)), className_(std::move(className)) {}

  std::string windowClassName() const override { return className_; }
  std::string skinFile() const override { return layout_; }
  void InitWindow() override { ++initCount; }
  void notify(kit::Notification& n) override {
    received.push_back({n.type, n.senderName, n.wParam, n.lParam});
    if (hook) hook(n);
    kit::WindowImplBase::notify(n);
  }
  bool handleMessage(const kit::WindowMessage& message) override {
    messages.push_back(message.id);
    return true;
  }
  void onTimer(unsigned id) override { ticks.push_back(id); }
  void onFinalMessage() override { ++finalCount; }

  // Notifications of one type, in order.
  std::vector<Received> of(const std::string& type) const {
    std::vector<Received> found;
    for (const auto& r : received) {
      if (r.type == type) found.push_back(r);
    }
    return found;
  }

  // Runs for every notification, before the dispatch table.
  std::function<void(kit::Notification&)> hook;
  std::vector<Received> received;
  std::vector<uint32_t> messages;
  std::vector<unsigned> ticks;
  int initCount = 0;
  int finalCount = 0;

private:
  std::string layout_;
  std::string className_;
};

} // namespace zk::kittest
