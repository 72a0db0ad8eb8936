#include "engine/end_game.h"

#include <algorithm>
#include <limits>

namespace zk::engine {

namespace {

constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

// Tick differences wrap like a system tick count.
int64_t msSince(uint32_t tick, uint32_t now) { return static_cast<int32_t>(now - tick); }

// Milliseconds until the rest is complete at its attempt's rate so far;
// kNever for an attempt that has stopped receiving, or never began to;
// nullopt for one whose answer may still be on its way.
std::optional<int64_t> expectedLeft(const RestInFlight& rest, int64_t age, uint32_t now) {
  if (rest.progress.bytes <= 0) return age >= kSilentStartMs ? std::optional(kNever) : std::nullopt;
  if (msSince(rest.progress.lastAt, now) >= kQuietMs) return kNever;
  return rest.rest * age / rest.progress.bytes;
}

} // namespace

std::optional<size_t> restToShare(const std::vector<RestInFlight>& rests, uint32_t now, const RunHistory& idle) {
  const int64_t roundTripMs = idle.roundTripUs / 1000;
  const int64_t leastAge = std::max<int64_t>(kLeastAgeMs, 2 * roundTripMs);
  std::optional<size_t> chosen;
  int64_t latest = 0;
  int64_t chosenRest = 0;
  for (size_t i = 0; i < rests.size(); ++i) {
    const RestInFlight& candidate = rests[i];
    if (candidate.holders >= kMostHolders || candidate.rest < kLeastRest) continue;
    const int64_t age = msSince(candidate.progress.since, now);
    if (age < leastAge) continue;
    const std::optional<int64_t> expected = expectedLeft(candidate, age, now);
    if (!expected) continue;
    const int64_t left = *expected;
    if (left != kNever) {
      // What a new request over the idle connection would take.
      if (idle.bytesPerSecond <= 0) continue;
      const int64_t mine = roundTripMs + candidate.rest * 1000 / idle.bytesPerSecond;
      if (left <= kBeatFactor * mine) continue;
    }
    if (!chosen || left > latest || (left == latest && candidate.rest > chosenRest)) {
      chosen = i;
      latest = left;
      chosenRest = candidate.rest;
    }
  }
  return chosen;
}

} // namespace zk::engine
