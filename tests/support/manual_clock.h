// A clock that a test moves by hand; sleeping moves it too. Real durations
// (time-outs handed to libraries) are taken as they are.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/clock.h"

namespace zk::test {

class ManualClock final : public platform::Clock {
public:
  explicit ManualClock(uint32_t start) : now_(start) {}
  uint32_t tickCount() override { return now_.load(); }
  void sleep(uint32_t ms) override { now_ += ms; }
  std::chrono::milliseconds realDuration(uint32_t ms) override { return std::chrono::milliseconds(ms); }
  void advance(uint32_t ms) { now_ += ms; }

private:
  std::atomic<uint32_t> now_;
};

} // namespace zk::test
