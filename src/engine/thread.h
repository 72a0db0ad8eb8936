// A worker: one OS thread that sleeps on its wake event until it is given a
// task (or a run of consecutive tasks), runs it, and becomes idle again.
//
// Threads: state is atomic; the control thread writes it to wake or stop the
// worker and reads it to collect idle workers; the worker writes it when its
// job is done, and then gives the pool's attempt-ended signal. The current
// run is assigned only while the worker is idle; while it is busy, the
// control thread may only take the run's unstarted tail (segment_run.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/download_task.h"
#include "engine/segment_run.h"
#include "platform/auto_reset_event.h"
#include "platform/mutex.h"

namespace zk::engine {

class CThread {
public:
  enum : int32_t { THREAD_EXIT = 0, THREAD_WORK = 1, THREAD_IDLE = 2 };

  // attemptEnded (may be null) is signalled whenever a job is done.
  CThread(zk::platform::Mutex* writeLock, zk::platform::AutoResetEvent* attemptEnded);
  virtual ~CThread();
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  // The job for the current task; returns 1.
  virtual int run() = 0;

  void start();
  // A run of one task.
  void assignTask(DownloadTask* task);
  // Consecutive tasks, in file order, to fetch with one request.
  void assignRun(std::vector<DownloadTask*> tasks);
  // The rest of a part of a task another worker holds and goes on with
  // (SegmentRun::share).
  void shareTask(DownloadTask* task, DownloadTask::Part part) { segments_.share(task, part); }
  // state = THREAD_WORK, then the wake event.
  void wake();
  // state = THREAD_EXIT, then the wake event: the thread leaves its loop.
  void requestExit();
  // requestExit, then waits for the OS thread to end.
  void join();

  int32_t getState() const { return state_.load(); }
  bool hasExited() const { return exited_.load(); }
  SegmentRun& currentRun() { return segments_; }
  const SegmentRun& currentRun() const { return segments_; }

protected:
  zk::platform::Mutex* writeLock_;

private:
  void threadProc();

  std::thread handle_;
  std::atomic<int32_t> state_{THREAD_IDLE};
  SegmentRun segments_;
  zk::platform::AutoResetEvent wakeEvent_;
  zk::platform::AutoResetEvent* attemptEnded_;
  std::atomic<bool> exited_{false};
};

} // namespace zk::engine
