// The tasks one worker fetches with one request: consecutive segments of the
// file, the first from its DownloadedPos, the others from their start. The
// task file keeps its 1 MiB tasks; a run only lets one request carry several
// of them, so that a connection does not sit idle for a round trip at every
// MiB.
//
// The worker's writer moves through the tasks in order and marks each one
// finished as its last byte is written. The control thread may take the
// tasks the writer has not entered yet (the unstarted tail) from a run in
// flight: to give them to an idle worker (a split), or to put them back
// when the download stops. The writer never enters a task that was taken,
// and a taken task was never entered, so no byte is written by two workers;
// the writer ends its transfer where its run now ends.
//
// The run also keeps the rate of the worker's last finished run, from which
// the control thread chooses the length of the worker's next one.
//
// Threads: assign and finish are called by the worker's side while the
// control thread does not look at the run (before the wake, at the end of
// the attempt); current and advance by the transfer that writes for it;
// takeUnstarted, unstartedCount and rate by the control thread. The task
// list is guarded by a lock of the run's own, taken once per task.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/download_task.h"

namespace zk::engine {

class SegmentRun {
public:
  // A new run of consecutive tasks (the worker is idle).
  void assign(std::vector<DownloadTask*> tasks);
  // The first task of the run, null for an empty run.
  DownloadTask* first() const;
  // The last task of the run as it was assigned: where its request ends.
  DownloadTask* lastAssigned() const;

  // The task the writer is in; null once the run holds no further task.
  DownloadTask* current() const;
  // The writer has completed the current task: the next task of the run,
  // null when the run ends here (its end, or the rest was taken).
  DownloadTask* advance();

  // The tasks after the current one.
  size_t unstartedCount() const;
  // Takes the last n of the unstarted tasks (fewer if fewer are left), in
  // file order; the run ends before them.
  std::vector<DownloadTask*> takeUnstarted(size_t n);

  // The attempt is over: returns the tasks the run still holds, in order,
  // and empties the run. bytes were written in elapsedMs of clock time.
  std::vector<DownloadTask*> finish(int64_t bytes, uint32_t elapsedMs);
  // Bytes per second of the last finished run that wrote something over a
  // measurable time; 0 before any.
  int64_t rate() const { return rate_.load(); }

private:
  mutable std::mutex lock_;
  std::vector<DownloadTask*> tasks_;
  size_t current_ = 0;
  size_t end_ = 0; // one past the last task the run still holds
  std::atomic<int64_t> rate_{0};
};

} // namespace zk::engine
