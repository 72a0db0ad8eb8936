#include "engine/task_manager.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace zk::engine {

DownloadTask* CTaskManager::takeTask() {
  if (waitingTasks_.empty()) return nullptr;
  DownloadTask* task = waitingTasks_.back();
  waitingTasks_.pop_back();
  task->TaskStatus = TASK_RUNNING;
  activeTasks_.push_back(task);
  return task;
}

std::vector<DownloadTask*> CTaskManager::takeRun(size_t maxTasks, const DownloadTask* after) {
  std::vector<DownloadTask*> run;
  if (waitingTasks_.empty() || maxTasks == 0) return run;
  // allTasks_ is in file order: planned in it, and a loaded table is only
  // kept when its tasks tile the file in it.
  const std::unordered_set<const DownloadTask*> waiting(waitingTasks_.begin(), waitingTasks_.end());
  const auto isWaiting = [&](size_t i) { return i < allTasks_.size() && waiting.count(allTasks_[i].get()) != 0; };
  std::optional<size_t> from;
  if (after != nullptr) {
    const auto at =
        std::find_if(allTasks_.begin(), allTasks_.end(), [after](const auto& task) { return task.get() == after; });
    const auto index = static_cast<size_t>(at - allTasks_.begin());
    if (isWaiting(index)) {
      from = index;
    } else if (at != allTasks_.end() && isWaiting(index + 1)) {
      from = index + 1;
    }
  }
  if (!from) {
    size_t bestStart = 0, bestLength = 0;
    for (size_t i = 0; i < allTasks_.size();) {
      if (!isWaiting(i)) {
        ++i;
        continue;
      }
      size_t end = i;
      while (isWaiting(end)) ++end;
      if (end - i > bestLength) {
        bestStart = i;
        bestLength = end - i;
      }
      i = end;
    }
    from = bestStart;
    if (bestStart > 0 && allTasks_[bestStart - 1]->TaskStatus == TASK_RUNNING) *from += bestLength / 2;
  }
  for (size_t i = *from; isWaiting(i) && run.size() < maxTasks; ++i) {
    DownloadTask* task = allTasks_[i].get();
    if (!run.empty() && task->written != 0) break;
    run.push_back(task);
  }
  const std::unordered_set<const DownloadTask*> taken(run.begin(), run.end());
  waitingTasks_.erase(std::remove_if(waitingTasks_.begin(), waitingTasks_.end(),
                                     [&taken](const DownloadTask* task) { return taken.count(task) != 0; }),
                      waitingTasks_.end());
  for (DownloadTask* task : run) {
    task->TaskStatus = TASK_RUNNING;
    activeTasks_.push_back(task);
  }
  return run;
}

int CTaskManager::addWaitingTask(DownloadTask* task) {
  if (task == nullptr) return 0;
  waitingTasks_.push_back(task);
  return 1;
}

int CTaskManager::addActiveTask(DownloadTask* task) {
  if (task == nullptr) return 0;
  activeTasks_.push_back(task);
  return 1;
}

int CTaskManager::addTask(std::unique_ptr<DownloadTask> task) {
  if (!task) return 0;
  DownloadTask* added = task.get();
  allTasks_.push_back(std::move(task));
  return added->TaskStatus == TASK_FINISHED ? addActiveTask(added) : addWaitingTask(added);
}

void CTaskManager::clearTasks() {
  activeTasks_.clear();
  waitingTasks_.clear();
  allTasks_.clear();
  tasksCount_ = 0;
}

bool CTaskManager::hasWaitingTask() const { return !waitingTasks_.empty(); }

bool CTaskManager::hasUnfinishedTask() const {
  return !waitingTasks_.empty() || std::any_of(activeTasks_.begin(), activeTasks_.end(), [](const DownloadTask* task) {
    return task->TaskStatus != TASK_FINISHED;
  });
}

bool CTaskManager::allTasksFinished() const {
  return std::all_of(allTasks_.begin(), allTasks_.end(),
                     [](const auto& task) { return task->TaskStatus == TASK_FINISHED; });
}

void CTaskManager::requeueTasks(const std::function<bool(const DownloadTask&)>& heldBack) {
  std::vector<DownloadTask*> kept;
  kept.reserve(activeTasks_.size());
  for (DownloadTask* task : activeTasks_) {
    const int32_t status = task->TaskStatus;
    if (status == TASK_FINISHED || status == TASK_RUNNING || (heldBack && heldBack(*task))) {
      kept.push_back(task);
    } else {
      waitingTasks_.push_back(task);
    }
  }
  activeTasks_ = std::move(kept);
}

void CTaskManager::markWrittenBefore(int64_t end) {
  for (const auto& task : allTasks_) {
    const int32_t status = task->TaskStatus;
    if (status != TASK_RUNNING && status != TASK_FINISHED) task->markWrittenBefore(end);
  }
}

int64_t CTaskManager::getDownloadedSize() const {
  int64_t sum = 0;
  for (const auto& task : allTasks_) sum += task->downloadedPos() - task->StartPos + 1;
  return sum;
}

int64_t CTaskManager::getWrittenSize() const {
  int64_t sum = 0;
  for (const auto& task : allTasks_) sum += task->written;
  return sum;
}

int32_t CTaskManager::getRequestTimes() const {
  int32_t sum = 0;
  for (const auto& task : allTasks_) sum += task->RequestTimes;
  return sum;
}

} // namespace zk::engine
