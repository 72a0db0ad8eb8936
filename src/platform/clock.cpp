/*
 * Scales steady-clock time by a speed factor and hands out one process-wide clock, a default built
 * on first use unless a replacement is installed.
 */
#include "platform/clock.h"

#include <atomic>
#include <cstdlib>
#include <thread>

namespace zk::platform {

SteadyClock::SteadyClock(double speed) : speed_(speed > 0 ? speed : 1.0), origin_(std::chrono::steady_clock::now()) {}

uint32_t SteadyClock::tickCount() {
  const auto elapsed = std::chrono::steady_clock::now() - origin_;
  // At speed 10, 50 real milliseconds count as 500 here, and sleep(500) lasts 50.
  const double ms = std::chrono::duration<double, std::milli>(elapsed).count() * speed_;
  // Keep the low 32 bits, as a system tick count does.
  return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

void SteadyClock::sleep(uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms / speed_));
}

std::chrono::milliseconds SteadyClock::realDuration(uint32_t ms) {
  const auto real = static_cast<long long>(ms / speed_);
  // A non-zero time-out must not shrink to 0: 50 ms at speed 100 is 0.5, cut to 0, raised to 1.
  return std::chrono::milliseconds(ms > 0 && real < 1 ? 1 : real);
}

namespace {

double speedFromEnvironment() {
  const char* text = std::getenv("ZK_CLOCK_SPEED");
  if (text == nullptr) return 1.0;
  char* end = nullptr;
  const double speed = std::strtod(text, &end);
  // Text without a leading number, zero and negative values all give normal speed.
  return (end != text && speed > 0) ? speed : 1.0;
}

Clock& defaultClock() {
  static SteadyClock instance(speedFromEnvironment());
  return instance;
}

std::atomic<Clock*> installed{nullptr};

} // namespace

Clock& clock() {
  Clock* replacement = installed.load(std::memory_order_acquire);
  return replacement != nullptr ? *replacement : defaultClock();
}

void setClock(Clock* replacement) { installed.store(replacement, std::memory_order_release); }

} // namespace zk::platform
