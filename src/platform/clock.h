// The clock facility: every duration the installer waits for (sleeps, polls,
// time-outs handed to libcurl, tick counts) goes through it, so that tests can
// run time faster than the wall clock without changing any rule.
//
// Thread-safety: all operations may be called from any thread. setClock is for
// start-up and test set-up only, before other threads use the clock.
#pragma once

#include <chrono>
#include <cstdint>

namespace zk::platform {

class Clock {
public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start, as an unsigned 32-bit value whose
  // differences wrap like a system tick count.
  virtual uint32_t tickCount() = 0;
  // Waits for the given number of clock milliseconds.
  virtual void sleep(uint32_t ms) = 0;
  // The wall-clock duration that stands for ms clock milliseconds; used for
  // time-outs that a library measures itself.
  virtual std::chrono::milliseconds realDuration(uint32_t ms) = 0;
};

// The monotonic clock, optionally running `speed` times faster than real time.
class SteadyClock final : public Clock {
public:
  explicit SteadyClock(double speed = 1.0);
  uint32_t tickCount() override;
  void sleep(uint32_t ms) override;
  std::chrono::milliseconds realDuration(uint32_t ms) override;
  double speed() const { return speed_; }

private:
  double speed_;
  std::chrono::steady_clock::time_point origin_;
};

// The process-wide clock. By default a SteadyClock whose speed is taken from
// the environment variable ZK_CLOCK_SPEED (tests only; 1 when unset).
Clock& clock();
// Replaces the process-wide clock (null restores the default). The caller
// keeps ownership and keeps the clock alive while it is installed.
void setClock(Clock* replacement);

} // namespace zk::platform
