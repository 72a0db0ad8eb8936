// The task table's lists and hand-out rules.
//
// Threads: the lists and tasksCount_ are touched only by the thread that drives
// the download (and, before it starts, by the caller that fills the table).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/download_task.h"

namespace zk::engine {

class CTaskManager {
public:
  virtual ~CTaskManager() = default;

  // The last waiting task, now running and active; null when none waits.
  virtual DownloadTask* takeTask();
  virtual int addWaitingTask(DownloadTask* task);
  virtual int addActiveTask(DownloadTask* task);

  // Up to maxTasks consecutive waiting tasks (in file order) for one
  // request, now running and active; empty when none waits. A worker goes
  // on where its last run ended (after, the last task that run held): with
  // that task if it waits again, else with the next one if it waits.
  // Otherwise the run begins at the longest stretch of waiting tasks: at its
  // start, or at its middle when a running task leads into it (whose worker
  // will go on there), so that workers start far apart in the file. Only a
  // run's first task may have been begun before; the others start at their
  // first byte.
  std::vector<DownloadTask*> takeRun(size_t maxTasks, const DownloadTask* after = nullptr);

  // Takes ownership; a finished task becomes active, any other waits.
  int addTask(std::unique_ptr<DownloadTask> task);
  void clearTasks();
  bool hasWaitingTask() const;
  size_t waitingCount() const { return waitingTasks_.size(); }
  bool hasUnfinishedTask() const;
  bool allTasksFinished() const;
  // Puts every active task that is neither finished nor running back at the
  // end of the waiting list, in list order; a task for which heldBack is
  // true stays active until a later call.
  void requeueTasks(const std::function<bool(const DownloadTask&)>& heldBack = {});
  // The file holds the file's bytes before offset end: every task that no
  // worker holds moves its position up to it (markWrittenBefore).
  void markWrittenBefore(int64_t end);
  // Sum over all tasks of (downloadedPos() - StartPos + 1), the figure the
  // progress samples carry: one more per task than the stored positions.
  int64_t getDownloadedSize() const;
  // Bytes in the file: the sum of the tasks' written lengths.
  int64_t getWrittenSize() const;
  int32_t getRequestTimes() const;

  const std::vector<std::unique_ptr<DownloadTask>>& tasks() const { return allTasks_; }
  int32_t getTasksCount() const { return tasksCount_; }

protected:
  std::vector<std::unique_ptr<DownloadTask>> allTasks_;
  int32_t tasksCount_ = 0;
  std::vector<DownloadTask*> activeTasks_;
  std::vector<DownloadTask*> waitingTasks_;
};

} // namespace zk::engine
