// The end of a download: no task waits and every run in flight is in its
// last task, so an idle worker has nothing of its own to fetch. Over a lossy
// link the last tasks then sit on the slowest connections (those in loss
// recovery), and the download waits for them while the others are idle.
//
// An idle worker fetches the rest of such a task a second time, from the
// task's next unwritten byte to its end, over its own connection: both
// writers hold the task, each writes only the bytes the file still lacks
// (segment_writer.h), and the one that falls behind stops once the task is
// complete. Fetching the same rest twice, rather than splitting it, keeps
// the task file's 1 MiB tasks and their one written position each as they
// are, and wins just where it matters: a connection that has stopped
// delivering for a while is overtaken whole, not only its second half.
//
// Which rest is fetched again: the one expected to complete last, judged by
// what its attempt has received since it was handed out (its rate so far)
// and by how long it has received nothing (a connection that delivers no
// byte for kQuietMs is waiting for a lost packet; one that has brought
// nothing yet, once kSilentStartMs have passed since it was handed out: a
// new connection takes a few round trips before its answer begins). A rest
// is fetched again
// only where a new request would clearly beat it: the idle worker's
// connection, at the rate of its last run and after a round trip, would
// bring the rest in less than 1 / kBeatFactor of the time its holder is
// expected to need (a stalled holder is always beaten). An attempt younger
// than kLeastAgeMs (and two round trips) has no rate to judge by yet. Two
// runs at most hold one task, and rests below kLeastRest are not asked
// twice, so the extra bytes stay below kMostHolders - 1 times the rests in
// flight at the end.
//
// Threads: the control thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/segment_run.h"

namespace zk::engine {

struct RestInFlight {
  int64_t rest = 0;     // bytes the task still lacks
  int32_t holders = 0;  // runs that hold the task
  SegmentRun::Progress progress{};
};

inline constexpr int32_t kMostHolders = 2;
inline constexpr int64_t kLeastRest = 32 * 1024;
inline constexpr uint32_t kLeastAgeMs = 200;
inline constexpr uint32_t kQuietMs = 300;
inline constexpr uint32_t kSilentStartMs = 1000;
inline constexpr int64_t kBeatFactor = 2;

// The index of the rest that an idle worker whose runs showed idle (its
// last rate and round trip; 0: not known) fetches too, at clock tick now;
// none when no rest is worth a request.
std::optional<size_t> restToShare(const std::vector<RestInFlight>& rests, uint32_t now, const RunHistory& idle);

} // namespace zk::engine
