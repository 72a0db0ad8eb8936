#include "engine/run_length.h"

#include <gtest/gtest.h>

#include "engine/download_task.h"

namespace zk::engine {
namespace {

TEST(RunLength, FollowsTheRateWithinTheShareOfWhatIsLeft) {
  constexpr int64_t MiB = SEGMENT_SIZE;
  const struct {
    int64_t bytesPerSecond;
    size_t waiting;
    size_t expected;
  } cases[] = {
      {0, 500, 1},                        // no rate yet: one task
      {MiB / 2, 500, 1},                  // a slow connection: one task per request
      {MiB * 4 / 3 - 1, 500, 1},          // just below two tasks in a run's time
      {MiB * 4 / 3 + 1, 500, 2},          //
      {5 * MiB, 500, 7},                  // 7.5 tasks in a run's time
      {1000 * MiB, 500, kMaxRunTasks},    // loopback: capped
      {1000 * MiB, 35, 3},                // an equal share of the 35 waiting among 10 workers
      {1000 * MiB, 9, 1},                 // fewer waiting than workers
      {1000 * MiB, 0, 1},                 //
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runLength(c.bytesPerSecond, c.waiting, 10), c.expected) << c.bytesPerSecond << " " << c.waiting;
  }
}

} // namespace
} // namespace zk::engine
