/*
 * Passes workers between an idle and a busy list of plain pointers, while the workers vector owns
 * them. dispatchTask moves one from idle to busy; it comes back only when collectIdleThreads finds
 * its state idle, so the control loop has to call that before a worker can be reused.
 */
#include "engine/thread_manager.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/write_lock.h"

namespace zk::engine {

CThreadManager::CThreadManager() : writeLock(&zk::platform::downloadWriteLock()) {}

CThreadManager::~CThreadManager() { joinWorkers(); }

void CThreadManager::joinWorkers() {
  // Workers are joined one after another, and one in the middle of a job finishes it first.
  for (auto& worker : workers) worker->join();
}

CThread* CThreadManager::takeIdleThread() {
  if (idleThreads.empty()) return nullptr;
  CThread* worker = idleThreads.back();
  idleThreads.pop_back();
  return worker;
}

int CThreadManager::dispatchTask(DownloadTask* task) {
  CThread* worker = takeIdleThread();
  if (worker == nullptr) return 0;
  // The task is set before the wake, because the worker may enter run as soon as its state
  // changes.
  worker->assignTask(task);
  worker->wake();
  busyThreads.push_back(worker);
  return 1;
}

void CThreadManager::collectIdleThreads() {
  std::vector<CThread*> stillBusy;
  stillBusy.reserve(busyThreads.size());
  for (CThread* worker : busyThreads) {
    if (worker->getState() == CThread::THREAD_IDLE) {
      idleThreads.push_back(worker);
    } else {
      stillBusy.push_back(worker);
    }
  }
  busyThreads = std::move(stillBusy);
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
