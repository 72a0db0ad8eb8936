/*
 * Drives the task table as a scheduler would: tasks are added, taken for work, marked with a new
 * status and requeued, while the sizes of the waiting and active lists show where each one went.
 * Tasks stay owned by the table, and takeTask lends out plain pointers. Totals for requests and
 * bytes are checked on a mix of finished and open tasks.
 */
#include "engine/task_manager.h"

#include <gtest/gtest.h>

namespace zk::engine {
namespace {

// Ids start at 1 and ends are inclusive: id 2 covers SEGMENT_SIZE to 2 * SEGMENT_SIZE - 1.
std::unique_ptr<DownloadTask> makeTask(int id, int32_t status = TASK_WAITING) {
  auto task = std::make_unique<DownloadTask>();
  task->TaskId = id;
  task->StartPos = (id - 1) * SEGMENT_SIZE;
  task->EndPos = id * SEGMENT_SIZE - 1;
  task->DownloadedPos = task->StartPos;
  task->TaskStatus = status;
  return task;
}

class Table : public CTaskManager {
public:
  size_t waiting() const { return waitingTasks.size(); }
  size_t active() const { return activeTasks.size(); }
};

TEST(TaskManager, HandsOutFromTheBackAndRequeuesTriedTasks) {
  Table table;
  for (int id = 1; id <= 3; ++id) table.addTask(makeTask(id));
  EXPECT_EQ(table.addTask(nullptr), 0);

  DownloadTask* first = table.takeTask();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->TaskId, 3);
  EXPECT_EQ(first->TaskStatus, TASK_RUNNING);
  DownloadTask* second = table.takeTask();
  EXPECT_EQ(second->TaskId, 2);

  // The worker's attempt at task 3 ended; task 2 is still running.
  first->TaskStatus = TASK_TRIED;
  // Only the tried task moves, so waiting grows from 1 to 2 and active shrinks from 2 to 1.
  table.requeueTasks();
  EXPECT_EQ(table.waiting(), 2u);
  EXPECT_EQ(table.active(), 1u);
  // The requeued task goes out again before the older waiting one.
  EXPECT_EQ(table.takeTask()->TaskId, 3);
  EXPECT_EQ(table.takeTask()->TaskId, 1);
  EXPECT_EQ(table.takeTask(), nullptr);
  EXPECT_FALSE(table.hasWaitingTask());
  EXPECT_TRUE(table.hasUnfinishedTask());
}

TEST(TaskManager, FinishedTasksAreActiveAndCounted) {
  Table table;
  // An empty table counts as finished.
  EXPECT_TRUE(table.allTasksFinished());
  auto done = makeTask(1, TASK_FINISHED);
  done->DownloadedPos = done->EndPos;
  done->RequestTimes = 2;
  table.addTask(std::move(done));
  auto open = makeTask(2, TASK_TRIED);
  open->RequestTimes = 3;
  table.addTask(std::move(open));
  EXPECT_EQ(table.active(), 1u);
  EXPECT_EQ(table.waiting(), 1u);
  EXPECT_FALSE(table.allTasksFinished());
  EXPECT_EQ(table.getRequestTimes(), 5);
  // One extra byte per task: a finished segment of 1 MiB and a fresh one.
  EXPECT_EQ(table.getDownloadedSize(), SEGMENT_SIZE + 1);
  table.clearTasks();
  EXPECT_EQ(table.tasks().size(), 0u);
  EXPECT_FALSE(table.hasUnfinishedTask());
}

} // namespace

} // namespace zk::engine
