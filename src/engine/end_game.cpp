#include "engine/end_game.h"

#include <algorithm>
#include <limits>

namespace zk::engine {

namespace {

constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

// Tick differences wrap like a system tick count.
int64_t msSince(uint32_t tick, uint32_t now) { return static_cast<int32_t>(now - tick); }

// The attempt's rate so far in bytes per second; 0 for one that has stopped
// receiving, or never began to; nullopt for one whose answer may still be on
// its way.
std::optional<int64_t> rateSoFar(const RestInFlight& rest, int64_t age, uint32_t now) {
  if (rest.progress.bytes <= 0) return age >= kSilentStartMs ? std::optional<int64_t>(0) : std::nullopt;
  if (msSince(rest.progress.lastAt, now) >= kQuietMs) return 0;
  return rest.progress.bytes * 1000 / std::max<int64_t>(age, 1);
}

struct Gain {
  int64_t ms = 0;
  int64_t from = 0;
};

// What a new request for candidate saves, at the holder's rate and the idle
// connection's (0: not known); where it starts within the rest.
std::optional<Gain> gainOf(const RestInFlight& candidate, int64_t holderRate, int64_t idleRate, int64_t roundTripMs) {
  const int64_t rest = candidate.rest;
  if (holderRate == 0) return Gain{kNever, 0};
  const int64_t left = rest * 1000 / holderRate;
  const int64_t rate = idleRate > 0 ? idleRate : holderRate;
  if (candidate.cuttable) {
    // Both parts end together: the holder's x bytes at its rate take as long
    // as a round trip and the rest - x bytes at the idle connection's.
    const double x = (static_cast<double>(roundTripMs) / 1000.0 + static_cast<double>(rest) / rate) /
                     (1.0 / static_cast<double>(holderRate) + 1.0 / static_cast<double>(rate));
    const int64_t mine = std::clamp<int64_t>(static_cast<int64_t>(x), kLeastRest / 2, rest - kLeastRest / 2);
    return Gain{left - mine * 1000 / holderRate, mine};
  }
  if (idleRate <= 0) return std::nullopt;
  // The same rest twice: the new request wins where it is faster.
  return Gain{left - (roundTripMs + rest * 1000 / idleRate), 0};
}

} // namespace

std::optional<RestShare> restToShare(const std::vector<RestInFlight>& rests, uint32_t now, const RunHistory& idle) {
  const int64_t roundTripMs = idle.roundTripUs / 1000;
  const int64_t leastAge = std::max<int64_t>(kLeastAgeMs, 2 * roundTripMs);
  const int64_t leastGain = std::max<int64_t>(kLeastGainMs, 3 * roundTripMs);
  std::optional<RestShare> chosen;
  int64_t best = 0;
  int64_t chosenRest = 0;
  for (size_t i = 0; i < rests.size(); ++i) {
    const RestInFlight& candidate = rests[i];
    if (candidate.holders >= kMostHolders || candidate.rest <= 0) continue;
    const int64_t age = msSince(candidate.progress.since, now);
    if (age < leastAge) continue;
    const std::optional<int64_t> rate = rateSoFar(candidate, age, now);
    // A small rest completes soon, unless its connection has stopped.
    if (!rate || (*rate > 0 && candidate.rest < kLeastRest)) continue;
    const std::optional<Gain> gain = gainOf(candidate, *rate, idle.bytesPerSecond, roundTripMs);
    if (!gain || gain->ms < leastGain) continue;
    if (!chosen || gain->ms > best || (gain->ms == best && candidate.rest > chosenRest)) {
      chosen = RestShare{i, gain->from};
      best = gain->ms;
      chosenRest = candidate.rest;
    }
  }
  return chosen;
}

} // namespace zk::engine
