#include "engine/thread_manager.h"

#include "engine/end_game.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <vector>

#include "support/manual_clock.h"
#include "support/scoped_seam.h"

namespace zk::engine {
namespace {

// Workers whose attempts last until the test lets them end, so that the
// runs they hold stay in flight while the pool splits and cuts them.
class Gate {
public:
  void wait() {
    std::unique_lock guard(lock_);
    opened_.wait(guard, [this] { return open_; });
  }
  void open() {
    {
      std::lock_guard guard(lock_);
      open_ = true;
    }
    opened_.notify_all();
  }

private:
  std::mutex lock_;
  std::condition_variable opened_;
  bool open_ = false;
};

class HeldWorker final : public CThread {
public:
  HeldWorker(zk::platform::Mutex* lock, zk::platform::AutoResetEvent* ended, Gate* gate)
      : CThread(lock, ended), gate_(gate) {}
  ~HeldWorker() override { join(); }
  int run() override {
    gate_->wait();
    return 1;
  }

private:
  Gate* gate_;
};

class HeldPool final : public CThreadManager {
public:
  explicit HeldPool(Gate* gate) : gate_(gate) {}
  ~HeldPool() override {
    gate_->open();
    joinWorkers();
  }
  int createThreads(int n) override {
    for (int i = 0; i < n; ++i) addWorker(std::make_unique<HeldWorker>(writeLock_, &activity_, gate_));
    return n;
  }

private:
  Gate* gate_;
};

std::vector<int> idsOf(const std::vector<DownloadTask*>& tasks) {
  std::vector<int> ids;
  for (const DownloadTask* task : tasks) ids.push_back(task->TaskId);
  return ids;
}

TEST(WorkerPool, IdleWorkersSplitTheLongestRunAndAStopCutsEveryRun) {
  DownloadTask tasks[10];
  std::vector<DownloadTask*> all;
  for (int i = 0; i < 10; ++i) {
    tasks[i].TaskId = i + 1;
    all.push_back(&tasks[i]);
  }
  Gate gate;
  HeldPool pool(&gate);
  ASSERT_EQ(pool.createThreads(3), 3);
  EXPECT_EQ(pool.splitLongestRun(), 0); // nothing in flight

  ASSERT_EQ(pool.dispatchRun({all.begin(), all.begin() + 8}), 1);
  ASSERT_EQ(pool.dispatchRun({all[8], all[9]}), 1);
  // The first run is in task 1: tasks 2..8 are not begun. The idle worker
  // takes the later half of them.
  EXPECT_EQ(pool.splitLongestRun(), 1);
  EXPECT_FALSE(pool.hasIdleThread());
  EXPECT_EQ(pool.splitLongestRun(), 0);

  // A stop leaves each run with the task it is in.
  EXPECT_EQ(idsOf(pool.cutRunsInFlight()), (std::vector<int>{2, 3, 4, 10, 6, 7, 8}));
  EXPECT_TRUE(pool.cutRunsInFlight().empty());
}

// Once every run in flight is in its last task, idle workers fetch again
// the rests that have stopped coming, one second request per task, and
// leave the others alone.
TEST(WorkerPool, IdleWorkersShareTheRestsThatStoppedComing) {
  zk::test::ManualClock clock(1000);
  const zk::test::ScopedClock installed(clock);
  DownloadTask tasks[3];
  for (int i = 0; i < 3; ++i) {
    tasks[i].TaskId = i + 1;
    tasks[i].StartPos = i * SEGMENT_SIZE;
    tasks[i].end = (i + 1) * SEGMENT_SIZE;
  }
  Gate gate;
  HeldPool pool(&gate);
  ASSERT_EQ(pool.createThreads(6), 6);
  ASSERT_EQ(pool.dispatchRun({&tasks[0], &tasks[1]}), 1);
  ASSERT_EQ(pool.dispatchRun({&tasks[2]}), 1);
  // Too early to tell, and the first run has a task left to split.
  EXPECT_EQ(pool.shareLastRest(), 0);
  clock.advance(kSilentStartMs);
  EXPECT_EQ(pool.shareLastRest(), 1); // task 3: its run is in its last task
  EXPECT_EQ(tasks[2].holders, 2);
  EXPECT_EQ(pool.shareLastRest(), 0); // task 1 has task 2 after it, task 3 two holders
  EXPECT_EQ(pool.splitLongestRun(), 1);
  EXPECT_EQ(tasks[1].holders, 1);
  // Task 1's run is in its last task now, and it has brought nothing; the
  // new run of task 2 is too young.
  EXPECT_EQ(pool.shareLastRest(), 1);
  EXPECT_EQ(tasks[0].holders, 2);
  EXPECT_EQ(pool.shareLastRest(), 0);
  EXPECT_TRUE(pool.hasIdleThread());
}

} // namespace
} // namespace zk::engine
