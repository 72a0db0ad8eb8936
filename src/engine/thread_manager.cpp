#include "engine/thread_manager.h"

#include <algorithm>
#include <cstdint>

#include "engine/end_game.h"
#include "platform/clock.h"
#include "platform/write_lock.h"

namespace zk::engine {

CThreadManager::CThreadManager() : writeLock_(&zk::platform::downloadWriteLock()) {}

CThreadManager::~CThreadManager() { joinWorkers(); }

void CThreadManager::joinWorkers() {
  for (auto& worker : workers_) worker->join();
}

CThread* CThreadManager::takeIdleThread() {
  if (idleThreads_.empty()) return nullptr;
  CThread* worker = idleThreads_.back();
  idleThreads_.pop_back();
  return worker;
}

int CThreadManager::dispatchTask(DownloadTask* task) { return dispatchRun({task}); }

int CThreadManager::dispatchRun(std::vector<DownloadTask*> tasks) {
  if (tasks.empty() || idleThreads_.empty()) return 0;
  CThread* worker = takeIdleThread();
  worker->assignRun(std::move(tasks));
  worker->wake();
  busyThreads_.push_back(worker);
  return 1;
}

int CThreadManager::splitLongestRun() {
  if (idleThreads_.empty()) return 0;
  CThread* longest = nullptr;
  size_t most = 0;
  for (CThread* worker : busyThreads_) {
    const size_t unstarted = worker->currentRun().unstartedCount();
    if (unstarted > most) {
      longest = worker;
      most = unstarted;
    }
  }
  if (longest == nullptr) return 0;
  // The count may have shrunk meanwhile; whatever is taken was not begun.
  std::vector<DownloadTask*> tail = longest->currentRun().takeUnstarted((most + 1) / 2);
  return dispatchRun(std::move(tail));
}

int CThreadManager::shareLastRest() {
  if (idleThreads_.empty()) return 0;
  using Part = DownloadTask::Part;
  std::vector<RestInFlight> rests;
  std::vector<std::pair<DownloadTask*, Part>> held;
  for (CThread* worker : busyThreads_) {
    const SegmentRun& run = worker->currentRun();
    DownloadTask* task = run.current();
    if (task == nullptr || run.unstartedCount() != 0) continue;
    const Part part = run.part();
    const int32_t holders = task->holders.load();
    const bool cuttable = part == Part::first && task->cut.load() == 0 && holders == 1;
    rests.push_back({task->partEnd(part) - task->partNext(part), holders, cuttable, run.progress()});
    held.emplace_back(task, part);
  }
  const auto chosen =
      restToShare(rests, zk::platform::clock().tickCount(), idleThreads_.back()->currentRun().history());
  if (!chosen) return 0;
  auto [task, part] = held[chosen->index];
  // Its holder may have let go meanwhile: then the table has it back.
  if (!task->holdAlso()) return 0;
  if (chosen->from > 0) {
    // The holder ends its first part at the cut; the idle worker fetches
    // the second. Under the write lock: the holder's writer may be writing.
    const zk::platform::MutexLock lock(*writeLock_);
    if (!task->cutAt(task->next() + chosen->from)) {
      // Its holder has got past that point meanwhile.
      task->letGo();
      return 0;
    }
    part = Part::second;
  }
  CThread* worker = takeIdleThread();
  worker->shareTask(task, part);
  worker->wake();
  busyThreads_.push_back(worker);
  return 1;
}

std::vector<DownloadTask*> CThreadManager::cutRunsInFlight() {
  std::vector<DownloadTask*> cut;
  for (CThread* worker : busyThreads_) {
    const auto tail = worker->currentRun().takeUnstarted(SIZE_MAX);
    cut.insert(cut.end(), tail.begin(), tail.end());
  }
  return cut;
}

std::vector<CThread*> CThreadManager::collectIdleThreads() {
  std::vector<CThread*> stillBusy;
  std::vector<CThread*> collected;
  stillBusy.reserve(busyThreads_.size());
  for (CThread* worker : busyThreads_) {
    if (worker->getState() == CThread::THREAD_IDLE) {
      idleThreads_.push_back(worker);
      collected.push_back(worker);
    } else {
      stillBusy.push_back(worker);
    }
  }
  busyThreads_ = std::move(stillBusy);
  return collected;
}

bool CThreadManager::waitForActivity(uint32_t ms) { return activity_.waitFor(zk::platform::clock().realDuration(ms)); }

void CThreadManager::stopIdleThreads() {
  for (CThread* worker : idleThreads_) worker->requestExit();
}

size_t CThreadManager::exitedWorkerCount() const {
  return static_cast<size_t>(
      std::count_if(workers_.begin(), workers_.end(), [](const auto& worker) { return worker->hasExited(); }));
}

void CThreadManager::addWorker(std::unique_ptr<CThread> worker) {
  worker->start();
  idleThreads_.push_back(worker.get());
  workers_.push_back(std::move(worker));
}

} // namespace zk::engine
