#include "engine/retry_backoff.h"

#include <algorithm>

namespace zk::engine {

RetryBackoff::RetryBackoff(uint64_t seed)
    : random_(static_cast<std::minstd_rand::result_type>(seed % 2147483646 + 1)) {}

uint32_t RetryBackoff::failed(std::optional<uint32_t> retryAfterMs) {
  const int doublings = std::min(failures_, 16);
  ++failures_;
  const uint32_t step = std::min<uint64_t>(uint64_t{kFirstMs} << doublings, kCapMs);
  const uint32_t wait = step / 2 + static_cast<uint32_t>(random_() % (step / 2 + 1));
  if (!retryAfterMs) return wait;
  // What the server asked for, and a little more, so that connections it
  // told the same do not all come back in the same millisecond.
  const uint32_t asked = std::min(*retryAfterMs, kRetryAfterCapMs);
  return std::max(wait, asked + static_cast<uint32_t>(random_() % (asked / 10 + 1)));
}

} // namespace zk::engine
