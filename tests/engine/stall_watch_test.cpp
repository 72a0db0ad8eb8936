// What the stall watchdog counts as progress: growth of at least 1 KiB/s on
// average since the last progress; a trickle counts as none.
#include <gtest/gtest.h>

#include "engine/stall_watch.h"

namespace zk::engine {
namespace {

// The milliseconds since progress after `seconds` of samples once a second,
// each adding bytesPerSecond.
int32_t afterSteadyGrowth(int64_t bytesPerSecond, int seconds) {
  StallWatch watch(1000);
  int32_t since = 0;
  for (int second = 1; second <= seconds; ++second) {
    since = watch.sample(bytesPerSecond * second, static_cast<uint32_t>(1000 + 1000 * second));
  }
  return since;
}

TEST(StallWatch, ATrickleCountsAsNoProgress) {
  const struct {
    int64_t bytesPerSecond;
    int32_t since; // after 30 s
  } cases[] = {
      {0, 30000},    // nothing came
      {100, 30000},  // a trickle
      {1000, 30000}, // just below 1 KiB/s
      {1024, 0},     {2 << 20, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(afterSteadyGrowth(c.bytesPerSecond, 30), c.since) << c.bytesPerSecond;
}

TEST(StallWatch, ABurstAfterAPauseIsProgressAndTheTrickleIsCounted) {
  StallWatch watch(0);
  EXPECT_EQ(watch.sample(0, 10000), 10000);
  EXPECT_EQ(watch.sample(500, 20000), 20000); // 500 bytes in 20 s
  EXPECT_EQ(watch.bytesSinceProgress(), 500);
  EXPECT_EQ(watch.sample(1 << 20, 25000), 0); // a MiB makes up for the pause
  EXPECT_EQ(watch.bytesSinceProgress(), 0);
  EXPECT_EQ(watch.sample(1 << 20, 26000), 1000);
}

TEST(StallWatch, TicksWrapLikeASystemTickCount) {
  StallWatch watch(0xFFFFF000u);
  EXPECT_EQ(watch.sample(0, 0x00001000u), 0x2000);
  EXPECT_EQ(watch.sample(1 << 20, 0x00002000u), 0);
}

} // namespace
} // namespace zk::engine
