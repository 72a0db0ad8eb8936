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
      {{20 * MiB, 100000, 16, true, false}, 35, 4},     // an equal share of the 35 waiting among 10 workers, rounded up
      {{20 * MiB, 100000, 16, true, false}, 10, 1},     // no more waiting than workers
      {{2 * MiB, 80000, 2, true, false, true}, 500, 6}, // a longer run kept pace: no more doubling
      {{MiB, 150000, 2, true, false, true}, 500, 4},    // a far link: what 4 s carry, at once
      {{2 * MiB, 80000, 2, true, false, false, true}, 500, 1}, // a longer run came slower: a single one settles it
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runLength(c.history, c.waiting, 10), c.expected)
        << c.history.bytesPerSecond << " " << c.history.roundTripUs << " " << c.history.lastLength << " "
        << c.history.startsFast << " " << c.history.longerKeepPace << " " << c.history.doubtsLonger << " " << c.waiting;
  }
}

// What a worker learns from its runs: a server whose longer run comes
// clearly slower than its single tasks, with the single task after it
// clearly faster again (a per-request limit that lets each start go at
// once), gets single tasks from then on; a fast one never does, and neither
// does one whose single task after the slower run came as slow (its
// connection was slow for a while, as any on a congested link may be).
TEST(RunLength, LongerRunsThatComeSlowerThanSingleTasksEndThem) {
  constexpr int64_t MiB = SEGMENT_SIZE;
  DownloadTask tasks[2];
  const struct {
    const char* what;
    uint32_t pairMs;  // how long a run of two tasks took
    uint32_t afterMs; // how long the single task after it took, if one follows
    bool startsFast;
  } cases[] = {
      {"as fast", 1000, 0, false}, // 1 MiB per 500 ms, as the single tasks
      {"a little slower", 1050, 0, false},
      {"far slower, then fast again", 1600, 500, true}, // nginx's limit_rate over a long link
      {"far slower, then as slow", 1600, 800, false},   // the connection slowed down
      {"far slower but fast", 15, 0, false},            // loopback's noise
  };
  for (const auto& c : cases) {
    SegmentRun run;
    const bool fast = c.pairMs < 100;
    const auto single = [&](uint32_t ms) {
      run.assign({&tasks[0]});
      run.finish(MiB, ms, 80000);
    };
    single(900); // the first request also opens the connection
    EXPECT_FALSE(run.history().knowsSingleRate) << c.what;
    single(fast ? 5 : 500);
    EXPECT_TRUE(run.history().knowsSingleRate) << c.what;
    run.assign({&tasks[0], &tasks[1]});
    run.finish(2 * MiB, c.pairMs, 80000);
    EXPECT_EQ(run.history().lastLength, 2u) << c.what;
    EXPECT_EQ(run.lastHeld(), &tasks[1]) << c.what;
    EXPECT_FALSE(run.history().startsFast) << c.what; // one run alone proves nothing
    if (c.afterMs != 0) {
      // A longer run that came slower is followed by a single task.
      EXPECT_TRUE(run.history().doubtsLonger) << c.what;
      EXPECT_EQ(runLength(run.history(), 500, 10), 1u) << c.what;
      single(c.afterMs);
      EXPECT_FALSE(run.history().doubtsLonger) << c.what;
    }
    EXPECT_EQ(run.history().startsFast, c.startsFast) << c.what;
    // Over the long link the rate asks for longer runs again unless each
    // request starts fast.
    if (!fast) {
      EXPECT_EQ(runLength(run.history(), 500, 10) == 1, c.startsFast) << c.what;
    }
  }
}

} // namespace
} // namespace zk::engine
