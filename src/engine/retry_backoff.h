// How long a connection, or a segment, waits before it asks the server
// again after an attempt that brought nothing: exponentially longer after
// each such attempt, from about kFirstMs up to about kCapMs, each wait drawn
// between half and the whole of its step (jitter), so that connections
// refused at the same moment do not come back at the same moment either.
// A Retry-After the server sent is honoured: the wait is at least what it
// asked for, capped at kRetryAfterCapMs (longer than the stall watchdog's
// 30 s, so a server that asks for more ends the download as stalled, naming
// its answer, instead of holding it for as long as the server likes). An
// attempt that brought bytes ends the series: the next failure starts again
// at kFirstMs.
//
// Threads: a plain value, used by one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <random>

namespace zk::engine {

class RetryBackoff {
public:
  static constexpr uint32_t kFirstMs = 500;
  static constexpr uint32_t kCapMs = 30000;
  static constexpr uint32_t kRetryAfterCapMs = 60000;

  explicit RetryBackoff(uint64_t seed = 0);

  // An attempt brought nothing: the clock milliseconds to wait before the
  // next one; retryAfterMs is what the server asked for, if it did.
  uint32_t failed(std::optional<uint32_t> retryAfterMs = std::nullopt);
  // An attempt brought bytes.
  void succeeded() { failures_ = 0; }
  // Attempts in a row that brought nothing.
  int failures() const { return failures_; }

private:
  int failures_ = 0;
  std::minstd_rand random_;
};

} // namespace zk::engine
