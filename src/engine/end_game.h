// The end of a download: no task waits and every run in flight is in its
// last task, so an idle worker has nothing of its own to fetch. Over a lossy
// link the last tasks then sit on slow connections (a connection that lost
// packets recovers its rate slowly, or waits for a retransmission), and the
// download waits for them while the other connections are idle.
//
// An idle worker takes part of such a rest over its own connection, in one
// of two ways, and the task file's 1 MiB tasks and their one written
// position each stay as they are (download_task.h):
//
// - The rest is cut in two (DownloadTask::cut): its holder goes on with the
//   first part, the idle worker fetches the second, sized so that both end
//   at about the same time at their connections' rates (the new request
//   first waits a round trip). Two slow connections then carry the rest
//   together. Only a rest that a single run holds is cut, once.
// - The same rest is fetched twice, where the holder has stopped delivering
//   (no byte for kQuietMs: it waits for a lost packet; none since it was
//   handed out kSilentStartMs ago), or its task is cut already: each writer
//   writes only the bytes the file still lacks, and the one that falls
//   behind stops once the part is complete.
//
// Which rest: the one where the new request saves the most time, at least
// kLeastGainMs and three round trips of the idle worker's connection (a
// request that saves less is not worth its bytes); an attempt younger than
// kLeastAgeMs (and two round trips) has no rate to judge by yet. Two runs at
// most hold one task, and rests below kLeastRest are left alone unless
// their connection has stopped, so the bytes fetched twice stay below one
// rest per task in flight at the end.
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
  int64_t rest = 0;      // bytes the task's part still lacks
  int32_t holders = 0;   // runs that hold the task
  bool cuttable = false; // a first part, not cut yet, with one holder
  SegmentRun::Progress progress{};
};

// What an idle worker fetches: the rest of rests[index], from `from` bytes
// into it: the second part of a cut there, or (0) the same rest again.
struct RestShare {
  size_t index = 0;
  int64_t from = 0;
  bool operator==(const RestShare&) const = default;
};

inline constexpr int32_t kMostHolders = 2;
inline constexpr int64_t kLeastRest = 32 * 1024;
inline constexpr uint32_t kLeastAgeMs = 200;
inline constexpr uint32_t kQuietMs = 300;
inline constexpr uint32_t kSilentStartMs = 1000;
inline constexpr int64_t kLeastGainMs = 250;

// What an idle worker whose runs showed idle (its last rate and round trip;
// 0: not known) fetches at clock tick now; none when no rest is worth a
// request.
std::optional<RestShare> restToShare(const std::vector<RestInFlight>& rests, uint32_t now, const RunHistory& idle);

} // namespace zk::engine
