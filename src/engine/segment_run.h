// The tasks one worker fetches with one request: consecutive segments of the
// file, the first from its next unwritten byte, the others from their start. The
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
// Once no task is left unstarted, an idle worker may take part of a task in
// flight (share, end_game.h): the second part of a task just cut in two, or
// the rest of one whose holder has stopped delivering, fetched a second
// time. Both writers hold the task, each writes only the bytes its part
// still lacks, and one that falls behind stops once its part is complete.
// The run records how much its attempt has received and when, so that the
// control thread can tell which task in flight will be the last to complete.
//
// The run also keeps what the worker's runs saw of the server, from which
// the control thread chooses where and how long the worker's next run is:
// the rate of the last one (its bytes over the whole attempt, the request's
// round trip included), what its request cost the connection in idle time,
// its length and its last task, and whether longer
// runs came as fast as single tasks or slower. Slower is what a server does that
// limits each request's rate but lets its start go at once (nginx's
// limit_rate lets up to a second's worth go): there every new request
// starts fast again, and one task per request is fastest.
//
// Threads: assign and finish are called by the worker's side while the
// control thread does not look at the run (before the wake, at the end of
// the attempt), share too (by the control thread, before the wake); current,
// advance and received by the transfer that writes for it; takeUnstarted,
// unstartedCount, progress and history by the control thread. The task list
// is guarded by a lock of the run's own, taken once per task; the progress
// figures are atomic.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/download_task.h"
#include "engine/run_length.h"
#include "engine/server_answer.h"
#include "platform/mutex.h"

namespace zk::engine {

class SegmentRun {
public:
  // A new run of consecutive tasks (the worker is idle); the run holds
  // each of them. The attempt's progress counts from here.
  void assign(std::vector<DownloadTask*> tasks);
  // A new run of the rest of task's part, which another run holds and goes
  // on with, and which the caller has taken for this run too
  // (DownloadTask::holdAlso): the same part fetched twice, or the second
  // part of a task just cut.
  void share(DownloadTask* task, DownloadTask::Part part);
  // The part of its task a run fetches: the first (all of an uncut task)
  // but for a shared second part.
  DownloadTask::Part part() const { return part_.load(); }
  // The writer of a second part found it joined to the first: the run goes
  // on with what is left of the task, as its first part.
  void joined() { part_ = DownloadTask::Part::first; }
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

  // What the attempt has received so far: bytes taken from the answer (also
  // those another request had written already), when the run was assigned,
  // and when bytes last came (the assignment's tick before any).
  struct Progress {
    int64_t bytes = 0;
    uint32_t since = 0;
    uint32_t lastAt = 0;
  };
  // The writer took bytes of the answer at now.
  void received(int64_t bytes, uint32_t now);
  Progress progress() const { return {received_.load(), began_.load(), lastReceived_.load()}; }

  // The attempt is over: returns the tasks the run still holds, in order,
  // and empties the run. The attempt wrote bytes in elapsedMs (clock time,
  // from its request to its end); its request cost the connection
  // roundTripUs of idle time (0: no answer).
  std::vector<DownloadTask*> finish(int64_t bytes, uint32_t elapsedMs, int64_t roundTripUs);

  // What the finished runs showed (run_length.h): the last one's rate (of
  // a run that wrote something), the idle time of the last answered request
  // and the last length; whether a single task has been fetched over a
  // connection in use already, so that there is a rate to compare longer
  // runs with; whether a longer run came as fast as single tasks; and
  // whether the last longer run came clearly slower than a single task did,
  // and slow in itself. The single task that follows such a run settles it:
  // if it comes clearly faster than that run, each new request starts fast,
  // and it stays so for the download.
  RunHistory history() const;
  // The last task the last finished run held; null before any.
  const DownloadTask* lastHeld() const { return lastHeld_.load(); }

  // How the worker's last attempt ended: whether it sent a request, the
  // bytes it wrote, the task its request began with and the server's
  // answer. Recorded by the worker's side at the end of each attempt, read
  // by the control thread once the worker is idle.
  struct AttemptEnd {
    bool requested = false;
    int64_t bytes = 0;
    // The request stopped because another one had brought the rest of its
    // task (the end game): whatever it wrote, its connection delivered.
    bool covered = false;
    DownloadTask* first = nullptr;
    ServerAnswer answer{};
  };
  void recordAttempt(AttemptEnd end);
  AttemptEnd lastAttempt() const;

  // A longer run below this share of the single tasks' rate, and slower
  // than kSlowRate, starts fast.
  static constexpr double kSlowerShare = 0.9;
  static constexpr int64_t kSlowRate = 4 * SEGMENT_SIZE;

private:
  // Takes tasks, which the run holds already, as the new run.
  void begin(std::vector<DownloadTask*> tasks, DownloadTask::Part part);

  mutable zk::platform::Mutex lock_;
  std::vector<DownloadTask*> tasks_ ZK_GUARDED_BY(lock_);
  size_t current_ ZK_GUARDED_BY(lock_) = 0;
  // One past the last task the run still holds.
  size_t end_ ZK_GUARDED_BY(lock_) = 0;
  size_t length_ = 0; // tasks assigned
  int runs_ = 0;      // runs finished (the worker's side only)

  // The tasks after the current one; the caller holds lock_.
  size_t unstartedLocked() const ZK_REQUIRES(lock_) { return end_ > current_ + 1 ? end_ - current_ - 1 : 0; }

  std::atomic<DownloadTask::Part> part_{DownloadTask::Part::first};
  std::atomic<int64_t> received_{0};
  std::atomic<uint32_t> began_{0};
  std::atomic<uint32_t> lastReceived_{0};
  std::atomic<int64_t> rate_{0};
  std::atomic<int64_t> singleRate_{0};
  std::atomic<int64_t> roundTripUs_{0};
  std::atomic<size_t> lastLength_{0};
  std::atomic<bool> startsFast_{false};
  std::atomic<bool> longerKeepPace_{false};
  std::atomic<bool> doubtsLonger_{false};
  int64_t doubtedRate_ = 0; // the rate of the last longer run (the worker's side only)
  std::atomic<const DownloadTask*> lastHeld_{nullptr};
  AttemptEnd lastAttempt_ ZK_GUARDED_BY(lock_);
};

} // namespace zk::engine
