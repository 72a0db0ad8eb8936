// Waiting in tests for something another process or thread brings about.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace zk::test {

// Polls until condition holds; false after a generous limit (a hang, not a
// slow machine).
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

} // namespace zk::test
