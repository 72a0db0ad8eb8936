// The waits between attempts that bring nothing: doubling with jitter up to
// the cap, Retry-After honoured up to its own cap, a success starting over.
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

#include "engine/retry_backoff.h"

namespace zk::engine {
namespace {

TEST(RetryBackoff, DoublesWithJitterUpToTheCapAndStartsOverAfterASuccess) {
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    RetryBackoff backoff(seed);
    uint32_t step = RetryBackoff::kFirstMs;
    for (int failure = 0; failure < 12; ++failure) {
      const uint32_t wait = backoff.failed();
      EXPECT_GE(wait, step / 2) << "seed " << seed << ", failure " << failure;
      EXPECT_LE(wait, step) << "seed " << seed << ", failure " << failure;
      step = std::min(step * 2, RetryBackoff::kCapMs);
    }
    EXPECT_EQ(backoff.failures(), 12);
    backoff.succeeded();
    EXPECT_LE(backoff.failed(), RetryBackoff::kFirstMs);
  }
}

TEST(RetryBackoff, ConnectionsRefusedTogetherDoNotComeBackTogether) {
  std::set<uint32_t> waits;
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    RetryBackoff backoff(seed);
    backoff.failed();
    waits.insert(backoff.failed());
  }
  EXPECT_GE(waits.size(), 5u);
}

TEST(RetryBackoff, WaitsAtLeastWhatTheServerAskedForUpToItsCap) {
  const struct {
    uint32_t asked;
    uint32_t least;
    uint32_t most;
  } cases[] = {
      {5000, 5000, 5500},
      {0, 250, 500}, // "0" asks for nothing: the back-off still applies
      {120000, RetryBackoff::kRetryAfterCapMs, RetryBackoff::kRetryAfterCapMs * 11 / 10},
  };
  for (const auto& c : cases) {
    RetryBackoff backoff(7);
    const uint32_t wait = backoff.failed(c.asked);
    EXPECT_GE(wait, c.least) << c.asked;
    EXPECT_LE(wait, c.most) << c.asked;
  }
}

} // namespace
} // namespace zk::engine
