#include "engine/task_manager.h"

#include <gtest/gtest.h>
#include <vector>

namespace zk::engine {
namespace {

std::unique_ptr<DownloadTask> makeTask(int id, int32_t status = TASK_WAITING) {
  auto task = std::make_unique<DownloadTask>();
  task->TaskId = id;
  task->StartPos = (id - 1) * SEGMENT_SIZE;
  task->end = id * SEGMENT_SIZE;
  task->TaskStatus = status;
  return task;
}

class Table : public CTaskManager {
public:
  size_t waiting() const { return waitingTasks_.size(); }
  size_t active() const { return activeTasks_.size(); }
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
  EXPECT_TRUE(table.allTasksFinished());
  auto done = makeTask(1, TASK_FINISHED);
  done->written = SEGMENT_SIZE;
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
  // The bytes themselves.
  EXPECT_EQ(table.getWrittenSize(), SEGMENT_SIZE);
  table.clearTasks();
  EXPECT_EQ(table.tasks().size(), 0u);
  EXPECT_FALSE(table.hasUnfinishedTask());
}

std::vector<int> idsOf(const std::vector<DownloadTask*>& run) {
  std::vector<int> ids;
  for (const DownloadTask* task : run) ids.push_back(task->TaskId);
  return ids;
}

TEST(TaskManager, RunsStartFarApartAndHoldConsecutiveWaitingTasks) {
  Table table;
  for (int id = 1; id <= 16; ++id) table.addTask(makeTask(id));

  // The first run starts at the file's start; each next one in the middle of
  // the longest stretch still free, behind a running task.
  const auto first = table.takeRun(2);
  EXPECT_EQ(idsOf(first), (std::vector<int>{1, 2}));
  EXPECT_EQ(first[1]->TaskStatus, TASK_RUNNING);
  EXPECT_EQ(idsOf(table.takeRun(2)), (std::vector<int>{10, 11}));
  EXPECT_EQ(idsOf(table.takeRun(1)), (std::vector<int>{6}));
  EXPECT_EQ(idsOf(table.takeRun(1)), (std::vector<int>{14}));
  EXPECT_EQ(table.waiting(), 10u);
  EXPECT_EQ(table.active(), 6u);

  // Behind a finished task the stretch is taken from its start: nobody is
  // about to go on there.
  for (DownloadTask* task : first) task->TaskStatus = TASK_FINISHED;
  EXPECT_EQ(idsOf(table.takeRun(8)), (std::vector<int>{3, 4, 5}));
}

TEST(TaskManager, ARunGoesOnOnlyThroughTasksNotBegun) {
  Table table;
  for (int id = 1; id <= 6; ++id) table.addTask(makeTask(id));
  // Task 1 was begun (a resumed download); task 4 too.
  table.tasks()[0]->written = 1000;
  table.tasks()[3]->written = 5;
  EXPECT_EQ(idsOf(table.takeRun(6)), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(idsOf(table.takeRun(6)), (std::vector<int>{5, 6}));
  // A begun task may lead a run.
  EXPECT_EQ(idsOf(table.takeRun(6)), (std::vector<int>{4}));
  EXPECT_TRUE(table.takeRun(6).empty());
  EXPECT_FALSE(table.hasWaitingTask());

  // Tasks put back after their attempts wait again and form runs again.
  for (const auto& task : table.tasks()) task->TaskStatus = TASK_TRIED;
  table.requeueTasks();
  EXPECT_EQ(table.waitingCount(), 6u);
  EXPECT_EQ(idsOf(table.takeRun(0)), std::vector<int>{});
  EXPECT_EQ(idsOf(table.takeRun(2)), (std::vector<int>{1, 2}));
}

} // namespace

} // namespace zk::engine
