#include "engine/task_file_saver.h"

#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace zk::engine {
namespace {

taskfile::TaskFileContent snapshot(int32_t mark) {
  taskfile::TaskFileContent content;
  content.tasksCount = mark;
  return content;
}

// While one save is being written, newer snapshots replace each other and
// only the newest is written next; drain waits for it.
TEST(TaskFileSaverTest, WritesTheNewestSnapshotAndDrainWaitsForIt) {
  std::mutex lock;
  std::vector<int32_t> written;
  std::promise<void> firstStarted;
  std::promise<void> releaseFirst;
  std::shared_future<void> released = releaseFirst.get_future().share();
  TaskFileSaver saver([&](const taskfile::TaskFileContent& content) {
    if (content.tasksCount == 1) {
      firstStarted.set_value();
      released.wait();
    }
    const std::lock_guard guard(lock);
    written.push_back(content.tasksCount);
  });

  saver.post(snapshot(1));
  firstStarted.get_future().wait();
  // The poster is not held up by the write in progress.
  saver.post(snapshot(2));
  saver.post(snapshot(3));
  {
    const std::lock_guard guard(lock);
    EXPECT_TRUE(written.empty());
  }
  releaseFirst.set_value();
  saver.drain();
  {
    const std::lock_guard guard(lock);
    EXPECT_EQ(written, (std::vector<int32_t>{1, 3}));
  }
  // A save after a drain is written too.
  saver.post(snapshot(4));
  saver.drain();
  const std::lock_guard guard(lock);
  EXPECT_EQ(written, (std::vector<int32_t>{1, 3, 4}));
}

} // namespace

} // namespace zk::engine
