#include "engine/thread_manager.h"

#include <algorithm>
#include <cstdint>

#include "platform/clock.h"
#include "platform/write_lock.h"

namespace zk::engine {

CThreadManager::CThreadManager() : writeLock(&zk::platform::downloadWriteLock()) {}

CThreadManager::~CThreadManager() { joinWorkers(); }

void CThreadManager::joinWorkers() {
  for (auto& worker : workers) worker->join();
}

CThread* CThreadManager::takeIdleThread() {
  if (idleThreads.empty()) return nullptr;
  CThread* worker = idleThreads.back();
  idleThreads.pop_back();
  return worker;
}

int CThreadManager::dispatchTask(DownloadTask* task) { return dispatchRun({task}); }

int CThreadManager::dispatchRun(std::vector<DownloadTask*> tasks) {
  if (tasks.empty() || idleThreads.empty()) return 0;
  CThread* worker = takeIdleThread();
  worker->assignRun(std::move(tasks));
  worker->wake();
  busyThreads.push_back(worker);
  return 1;
}

int CThreadManager::splitLongestRun() {
  if (idleThreads.empty()) return 0;
  CThread* longest = nullptr;
  size_t most = 0;
  for (CThread* worker : busyThreads) {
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

std::vector<DownloadTask*> CThreadManager::cutRunsInFlight() {
  std::vector<DownloadTask*> cut;
  for (CThread* worker : busyThreads) {
    const auto tail = worker->currentRun().takeUnstarted(SIZE_MAX);
    cut.insert(cut.end(), tail.begin(), tail.end());
  }
  return cut;
}

std::vector<CThread*> CThreadManager::collectIdleThreads() {
  std::vector<CThread*> stillBusy;
  std::vector<CThread*> collected;
  stillBusy.reserve(busyThreads.size());
  for (CThread* worker : busyThreads) {
    if (worker->getState() == CThread::THREAD_IDLE) {
      idleThreads.push_back(worker);
      collected.push_back(worker);
    } else {
      stillBusy.push_back(worker);
    }
  }
  busyThreads = std::move(stillBusy);
  return collected;
}

bool CThreadManager::waitForActivity(uint32_t ms) { return activity.waitFor(zk::platform::clock().realDuration(ms)); }

void CThreadManager::stopIdleThreads() {
  for (CThread* worker : idleThreads) worker->requestExit();
}

size_t CThreadManager::exitedWorkerCount() const {
  return static_cast<size_t>(
      std::count_if(workers.begin(), workers.end(), [](const auto& worker) { return worker->hasExited(); }));
}

void CThreadManager::addWorker(std::unique_ptr<CThread> worker) {
  worker->start();
  idleThreads.push_back(worker.get());
  workers.push_back(std::move(worker));
}

} // namespace zk::engine
