// How many 1 MiB tasks an idle worker asks for in one request.
//
// Every request costs its connection one idle round trip (the request goes
// out, the first byte comes back) and the server's response tail; over a
// long link that is a tenth of a 1 MiB request or more. A run therefore
// lasts about kRunMs at the rate the worker's last run achieved, which makes
// the round trip a few per cent of it; a worker whose rate is not yet known
// (its first request) asks for one task. Runs stay far within the attempt's
// 10 s time-out, so a slowing link still ends them by themselves.
//
// A run takes at most an equal share of the waiting tasks, so that the
// file's end does not wait on one long run while other workers are idle
// (what is left when they run out is split, thread_manager.h), and at most
// kMaxRunTasks, so that a stopped download ends its requests within a task
// and the server never sends much that is thrown away.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zk::engine {

inline constexpr int64_t kRunMs = 1500;
inline constexpr size_t kMaxRunTasks = 16;

// bytesPerSecond: the rate of the worker's last run, 0 when unknown.
size_t runLength(int64_t bytesPerSecond, size_t waitingTasks, size_t workers);

} // namespace zk::engine
