// How many 1 MiB tasks an idle worker asks for in one request.
//
// Every request costs its connection one idle round trip (the request goes
// out, the first byte comes back) and whatever the server takes to answer;
// over a long link that is a tenth of a 1 MiB request or more, over a local
// network next to nothing. A run is therefore just long enough that that
// wait (libcurl_tool.h) costs at most kRoundTripShare of it at the rate the
// worker's last run achieved. A connection that carries kLocalRate or more
// is a local one whose limit is the CPU, not the wait: its answers begin
// late because a busy server queues them, while the connection is anything
// but idle, and long answers cost the kernel more than short ones (measured
// on loopback, 1 GiB: 1.05 s with runs of up to 16 tasks, 0.80 s with single
// tasks), so it keeps single tasks. A run lasts at most kRunMs at the rate,
// so that it stays within the attempt's 10 s time-out even when the link
// slows to half its speed.
//
// A worker first fetches single tasks until it knows what one gives over a
// connection in use; then each run is at most twice as long as its last
// one, so that it sees how the server answers longer requests before it
// makes long ones. Once a run of several tasks came as fast as single ones,
// the next run has the length the rate asks for at once: over a long round
// trip every step of doubling would cost the connection another idle wait.
// A server that lets the start of every answer go at once and then limits
// its rate (nginx's limit_rate lets up to a second's worth go) is fastest
// with a new request for every task. A longer run that came slower than
// single tasks is followed by a single task: if that one comes clearly
// faster than the longer run did, the length of the request is what made
// the difference, and the worker asks for one task at a time from then on;
// if it comes as slow, the connection itself was slow for a while, and
// longer runs go on. One slower run alone proves nothing: connections that
// share a congested link take each other's bandwidth back and forth, and
// one of them may slow down for a few seconds whatever it asked for.
//
// A run takes at most an equal share of the waiting tasks (rounded up), so
// that the file's end does not wait on one long run while other workers are
// idle (what is left when they run out is split, thread_manager.h), and at
// most kMaxRunTasks, so that what a split or a stop cuts off an answer (the
// bytes already on their way) stays small next to what the run carried.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zk::engine {

inline constexpr double kRoundTripShare = 0.025;
inline constexpr int64_t kLocalRate = 32 * 1048576;
inline constexpr int64_t kRunMs = 4000;
inline constexpr size_t kMaxRunTasks = 16;

// What the control thread knows of a worker's runs (segment_run.h).
struct RunHistory {
  int64_t bytesPerSecond = 0; // the last run's rate, 0 when unknown
  int64_t roundTripUs = 0;    // what its request cost the connection in idle time
  size_t lastLength = 0;      // the last run's tasks
  bool knowsSingleRate = false;
  bool startsFast = false;
  bool longerKeepPace = false; // a run of several tasks came as fast as single ones
  bool doubtsLonger = false;   // the last run of several tasks came slower: a single one settles it
};

size_t runLength(const RunHistory& history, size_t waitingTasks, size_t workers);

} // namespace zk::engine
