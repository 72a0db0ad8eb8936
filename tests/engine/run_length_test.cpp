#include "engine/run_length.h"

#include <gtest/gtest.h>

#include "engine/download_task.h"
#include "engine/segment_run.h"

namespace zk::engine {
namespace {

TEST(RunLength, FollowsTheRateWithinTheShareOfWhatIsLeft) {
  constexpr int64_t MiB = SEGMENT_SIZE;
  const struct {
    RunHistory history;
    size_t waiting;
    size_t expected;
  } cases[] = {
      {{0, 0, 0, false, false}, 500, 1},                              // nothing known yet: one task
      {{2 * MiB, 80000, 1, false, false}, 500, 1},                    // no single task over a warm connection yet
      {{2 * MiB, 80000, 1, true, false}, 500, 2},                     // at most twice the last run
      {{2 * MiB, 80000, 8, true, false}, 500, 6},                     // 80 ms of 2 MiB/s is 2.5 % of 6 MiB
      {{MiB / 4, 80000, 1, true, false}, 500, 1},                     // a slow connection: one task per request
      {{10 * MiB, 300, 16, true, false}, 500, 1},                     // a local network: the round trip costs nothing
      {{kLocalRate, 20000, 16, true, false}, 500, 1},                 // loopback: the CPU is the limit
      {{kLocalRate - 1, 100000, 16, true, false}, 500, kMaxRunTasks}, // a fast long link: capped
      {{MiB / 2 + MiB / 8, 500000, 16, true, false}, 500, 2},         // what 4 s carry at the rate
      {{20 * MiB, 100000, 16, true, true}, 500, 1},                   // each new request starts fast
      {{20 * MiB, 100000, 16, true, false}, 35, 4}, // an equal share of the 35 waiting among 10 workers, rounded up
      {{20 * MiB, 100000, 16, true, false}, 10, 1}, // no more waiting than workers
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runLength(c.history, c.waiting, 10), c.expected)
        << c.history.bytesPerSecond << " " << c.history.roundTripUs << " " << c.history.lastLength << " "
        << c.history.startsFast << " " << c.waiting;
  }
}

// What a worker learns from its runs: a server whose longer runs come
// clearly slower than its single tasks (a per-request limit that lets each
// start go at once) gets single tasks from then on; a fast one never does.
TEST(RunLength, LongerRunsThatComeSlowerThanSingleTasksEndThem) {
  constexpr int64_t MiB = SEGMENT_SIZE;
  DownloadTask tasks[2];
  const struct {
    const char* what;
    int64_t pairMs; // how long a run of two tasks took
    bool startsFast;
  } cases[] = {
      {"as fast", 1000, false},           // 1 MiB per 500 ms, as the single tasks
      {"a little slower", 1050, false},   //
      {"far slower", 1600, true},         // nginx's limit_rate over a long link
      {"far slower but fast", 15, false}, // loopback's noise
  };
  for (const auto& c : cases) {
    SegmentRun run;
    const auto single = [&](uint32_t ms, int64_t bytes) {
      run.assign({&tasks[0]});
      run.finish(bytes, ms, 80000);
    };
    single(900, MiB); // the first request also opens the connection
    EXPECT_FALSE(run.history().knowsSingleRate) << c.what;
    const bool fast = c.pairMs < 100;
    single(fast ? 5 : 500, MiB);
    EXPECT_TRUE(run.history().knowsSingleRate) << c.what;
    run.assign({&tasks[0], &tasks[1]});
    run.finish(2 * MiB, static_cast<uint32_t>(c.pairMs), 80000);
    EXPECT_EQ(run.history().startsFast, c.startsFast) << c.what;
    EXPECT_EQ(run.history().lastLength, 2u) << c.what;
    EXPECT_EQ(run.lastHeld(), &tasks[1]) << c.what;
  }
}

} // namespace
} // namespace zk::engine
