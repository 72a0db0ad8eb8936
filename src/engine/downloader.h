// One download of one URL into one target file: a task table, a worker pool,
// and the control thread that hands segments to idle workers, puts back what
// did not finish, saves the task file as the download advances, and keeps a
// progress sample that the owner polls. While the download runs, the control
// thread sleeps until a worker ends an attempt, the owner stops it, or
// kRunPassMs pass (for the sample and the progress-step saves): a worker is
// given its next segment at once, and an idle link costs no wake-ups. Before
// start, and while a stopped download waits for its running attempts to end,
// it sleeps the same way.
//
// Call order: construct (the control thread starts at once); downloadInit; on
// success start; poll state and getDownloadInfo; stop (or wait for state to
// become DOWNLOAD_STOP by itself); waitForControlThread; read the result.
// After a failed downloadInit, stop and wait all the same. The destructor
// stops and waits if the owner did not.
//
// Threads: the control thread alone touches the table's and the pool's lists
// while the download runs. state_, workStarted_ and the sample may be read by
// the owner at any time; the sample is copied under a lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/connection_slots.h"
#include "engine/download_task_manager.h"
#include "engine/download_thread_manager.h"
#include "engine/plan_review.h"
#include "engine/task_file_saver.h"
#include "platform/mutex.h"

namespace zk::engine {

struct DownloadInfo {
  uint32_t tick = 0;          // clock tick when the sample was taken
  int64_t downloadedSize = 0; // the table's getDownloadedSize
  int64_t writtenSize = 0;    // the table's getWrittenSize
  double progress = 0;        // percent of the content length, two decimals
  int64_t downloadTime = 0;   // ms spent downloading, summed over runs
  int32_t requestTimes = 0;

  // Bytes per second, in steps of 1000; 0 before any time was counted.
  int64_t getAverageSpeed() const;
};

class CDownloader {
public:
  enum : int32_t { DOWNLOAD_STOP = 0, DOWNLOAD_RUN = 1, DOWNLOAD_WAIT = 2 };
  static constexpr uint32_t kRunPassMs = 50;

  CDownloader(std::string url, std::string localPath, std::string taskFilePath, int threadCount);
  ~CDownloader();
  CDownloader(const CDownloader&) = delete;
  CDownloader& operator=(const CDownloader&) = delete;

  errorcode downloadInit();
  void start();
  void stop();
  // stop, and running attempts end at their next chunk instead of at the
  // end of their segments: for a download whose remaining bytes are not
  // wanted now. The task file records what was written, as after stop.
  void abandon();
  void updateDownloadInfo();
  void waitForControlThread();

  int32_t getState() const { return state_.load(); }
  // Why the download stopped by itself short of its end, besides a disk
  // that refused bytes (diskWriteError) and the end of the work.
  enum class EndReason : int32_t {
    none,
    sizesDisagree, // the answers carry another size than the server announces (plan_review.h)
    planFailed,    // the file changed, and its new plan was refused (no size, empty, no room)
  };
  EndReason endReason() const { return endReason_.load(); }
  // For sizesDisagree: the size the answers announced (the planned one is
  // the table's).
  int64_t otherSize() const { return otherSize_.load(); }
  // How often the download was planned afresh while it ran (the file
  // changed on the server); the plan's size and task count after the last.
  int32_t freshPlans() const { return freshPlans_.load(); }
  int64_t plannedLength() const { return plannedLength_.load(); }
  int64_t plannedTasks() const { return plannedTasks_.load(); }
  // The errno of the first write the target file refused (disk full, I/O
  // error), which stops the download; 0 if none.
  int diskWriteError() const { return threads_.targetWriteError(); }
  // downloadInit failed for a cause on this machine, not at the server: the
  // target file could not be opened (a running program, no permission,
  // something else in its place, a read-only or full file system), or its
  // file system has no room for the file.
  bool failedLocally() const { return threads_.targetOpenError() != 0 || tasks_.lackedRoom(); }
  // What failedLocally found, in words for the user; empty when it is false.
  std::string localFailure() const;
  bool isWorkStarted() const { return workStarted_.load(); }
  // The control thread has saved the task file for the last time and ended
  // (waitForControlThread then returns at once).
  bool hasControlThreadEnded() const { return controlEnded_.load(); }
  DownloadInfo getDownloadInfo() const;
  // The answer to the last request that brought nothing (status 0 and
  // CURLE_OK before any).
  ServerAnswer lastFailedAnswer() const;
  // Before downloadInit: how long the size probe goes on asking a server
  // that fails it (download_task_manager.h); 0, the default, asks once.
  void setProbeRetryTime(uint32_t ms) { tasks_.setProbeRetryTime(ms); }
  // The table; its lists may be read only before start or after the control
  // thread has ended. contentLength and the number of tasks are fixed by
  // downloadInit.
  const CDownloadTaskManager& taskManager() const { return tasks_; }
  const CDownloadThreadManager& threadManager() const { return threads_; }

private:
  int downloaderThread();
  // Hands runs of waiting tasks to the idle workers, then splits the runs in
  // flight for the workers still idle, as long as a connection slot is free.
  void dispatchWork();
  // Frees the slots of the workers whose attempts have ended and puts the
  // segments those attempts got nothing for on their back-off.
  void reviewEndedAttempts(const std::vector<CThread*>& ended);
  // Saves the task file; at the progress steps without waiting for the
  // write (the saver thread does it), on the way out before returning.
  enum class SaveMode { inBackground, beforeReturning };
  void saveTaskFile(SaveMode mode);
  // Acts on what the answers said of the file (plan_review.h) and keeps
  // the tasks up with a whole-file stream; false when nothing is to be
  // handed out in this pass.
  bool reviewPlan();
  // The file changed: the table is planned from the probe the review took,
  // the target emptied, as for a changed size at the start.
  void planAfresh();
  // What the workers and the owner learn of a plan the table has just made:
  // the file's validator, whether the server sends ranges, its length and
  // task count.
  void adoptPlan();
  // Stops the download by itself (the owner did not stop it meanwhile).
  void stopBecause(EndReason reason);
  // Hands run to the next idle worker on slot (taken from slots), which
  // is given back when nothing was handed out; false then.
  bool dispatchOnSlot(int slot, std::vector<DownloadTask*> run, uint32_t now);
  // The tasks of a run, each asking the table's current address.
  std::vector<DownloadTask*> toCurrentTarget(std::vector<DownloadTask*> run) const;

  std::string url_;
  std::string localPath_;
  std::string taskFilePath_;
  int threadCount_;
  std::atomic<int32_t> state_{DOWNLOAD_WAIT};
  std::thread controlThread_;
  std::atomic<bool> workStarted_{false};
  std::atomic<bool> controlEnded_{false};
  std::atomic<EndReason> endReason_{EndReason::none};
  std::atomic<int64_t> otherSize_{0};
  std::atomic<int32_t> freshPlans_{0};
  std::atomic<int64_t> plannedLength_{0};
  std::atomic<int64_t> plannedTasks_{0};
  int saves_ = 0;              // progress saves of this plan; the control thread's
  bool noRangesNoted_ = false; // the control thread's
  mutable zk::platform::Mutex infoLock_;
  DownloadInfo info_ ZK_GUARDED_BY(infoLock_);
  ServerAnswer lastFailure_ ZK_GUARDED_BY(infoLock_);
  // The control thread's: the connections in use, and which slot each busy
  // worker's attempt holds.
  ConnectionSlots slots_;
  std::unordered_map<const CThread*, int> slotOf_;
  CDownloadTaskManager tasks_;
  CDownloadThreadManager threads_;
  PlanReview review_;
  // Last: its thread uses the table's path and the pool's target file.
  TaskFileSaver saver_;
};

} // namespace zk::engine
