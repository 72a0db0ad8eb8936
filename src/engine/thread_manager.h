// The worker pool: idle and busy workers and the shared write lock.
//
// Threads: the lists are touched only by the thread that drives the download.
// The pool owns its workers and ends their threads before it goes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/thread.h"

namespace zk::engine {

class CThreadManager {
public:
  CThreadManager();
  virtual ~CThreadManager();
  CThreadManager(const CThreadManager&) = delete;
  CThreadManager& operator=(const CThreadManager&) = delete;

  // Creates, starts and adds n idle workers; returns how many (0 on failure).
  virtual int createThreads(int n) = 0;

  // The last idle worker, now removed from the idle list; null when none.
  CThread* takeIdleThread();
  // Hands task to an idle worker, wakes it and makes it busy; 0 when no worker
  // is idle.
  int dispatchTask(DownloadTask* task);
  // The worker the next dispatch goes to; null when none is idle.
  const CThread* nextIdleThread() const { return idleThreads_.empty() ? nullptr : idleThreads_.back(); }
  // Hands a run of consecutive tasks to an idle worker, as dispatchTask
  // does with one; 0 when no worker is idle or the run is empty.
  int dispatchRun(std::vector<DownloadTask*> tasks);
  // Gives an idle worker the second half of the unstarted tail of the
  // longest run in flight; the worker of that run ends its transfer where
  // its run now ends. 0 when no worker is idle or no run has a task left
  // that its worker has not begun.
  int splitLongestRun();
  // Once no run in flight has a task its worker has not begun: gives an
  // idle worker the rest of the task in flight expected to complete last,
  // which its worker goes on with too (end_game.h). 0 when no worker is
  // idle or no rest is worth a second request.
  int shareLastRest();
  // Takes the unstarted tails of all runs in flight, so that each ends with
  // the task it is in (a stopping download). Returns the tasks taken, which
  // no worker holds any more.
  std::vector<DownloadTask*> cutRunsInFlight();
  // Moves every busy worker that has become idle back to the idle list;
  // returns those workers.
  std::vector<CThread*> collectIdleThreads();
  // Tells every idle worker to leave its loop.
  void stopIdleThreads();
  bool hasBusyThread() const { return !busyThreads_.empty(); }
  bool hasIdleThread() const { return !idleThreads_.empty(); }

  // Waits until a worker ends an attempt or wakeControl is called, at most
  // ms on the engine's clock; true if woken.
  bool waitForActivity(uint32_t ms);
  // Ends a waitForActivity now (or the next one, if none is waiting).
  void wakeControl() { activity_.signal(); }

  size_t workerCount() const { return workers_.size(); }
  size_t exitedWorkerCount() const;

protected:
  // Starts the worker and adds it to the idle list.
  void addWorker(std::unique_ptr<CThread> worker);
  // Ends every worker's thread; derived pools call it before their own
  // members (which the workers use) go.
  void joinWorkers();

  std::vector<CThread*> idleThreads_;
  std::vector<CThread*> busyThreads_;
  // "mutex_for_downloadthread": one lock for every pool of the process.
  zk::platform::Mutex* writeLock_;
  // Signalled by every worker whose attempt has ended.
  zk::platform::AutoResetEvent activity_;

private:
  std::vector<std::unique_ptr<CThread>> workers_;
};

} // namespace zk::engine
