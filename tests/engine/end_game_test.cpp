#include "engine/end_game.h"

#include <gtest/gtest.h>

#include "engine/download_task.h"

namespace zk::engine {
namespace {

constexpr int64_t MiB = SEGMENT_SIZE;
constexpr uint32_t kNow = 100000;

// A rest of `rest` bytes whose attempt began `ageMs` ago, has received
// `bytes` and the last of them `quietMs` ago.
RestInFlight rest(int64_t rest, int64_t bytes, uint32_t ageMs, uint32_t quietMs, int32_t holders = 1) {
  return {rest, holders, {bytes, kNow - ageMs, kNow - quietMs}};
}

// The idle worker: its last run came at 2 MiB/s over an 80 ms round trip.
const RunHistory kIdle{2 * MiB, 80000, 1, true, false};

TEST(EndGame, AnIdleWorkerFetchesAgainTheRestThatAFreshRequestClearlyBeats) {
  const struct {
    const char* what;
    std::vector<RestInFlight> rests;
    RunHistory idle;
    std::optional<size_t> chosen;
  } cases[] = {
      {"nothing in flight", {}, kIdle, std::nullopt},
      // 512 KiB left at 2 MiB/s: 250 ms, where a new request needs 330 ms.
      {"at the idle connection's pace", {rest(MiB / 2, MiB, 500, 10)}, kIdle, std::nullopt},
      // At 200 KiB/s the same rest needs 2.5 s.
      {"a tenth of that pace", {rest(MiB / 2, 200 * 1024, 1000, 10)}, kIdle, 0},
      {"stalled: no byte for a while", {rest(MiB / 2, MiB, 2000, kQuietMs)}, kIdle, 0},
      {"stalled, and the idle rate unknown", {rest(MiB / 2, MiB, 2000, kQuietMs)}, RunHistory{}, 0},
      {"slow, and the idle rate unknown", {rest(MiB / 2, 200 * 1024, 1000, 10)}, RunHistory{}, std::nullopt},
      {"no byte yet, the answer may be on its way", {rest(MiB, 0, kSilentStartMs - 1, kSilentStartMs - 1)}, kIdle,
       std::nullopt},
      {"no byte since it was handed out", {rest(MiB, 0, kSilentStartMs, kSilentStartMs)}, kIdle, 0},
      {"too young to judge", {rest(MiB, 1000, kLeastAgeMs - 1, kQuietMs)}, kIdle, std::nullopt},
      // Two round trips of 150 ms are more than kLeastAgeMs.
      {"younger than two round trips", {rest(MiB, 1000, 299, kQuietMs)}, {2 * MiB, 150000, 1, true, false},
       std::nullopt},
      {"too small a rest", {rest(kLeastRest - 1, 0, 5000, 5000)}, kIdle, std::nullopt},
      {"fetched twice already", {rest(MiB, 0, 5000, 5000, kMostHolders)}, kIdle, std::nullopt},
      {"the one expected last",
       {rest(MiB / 2, 200 * 1024, 1000, 10), rest(MiB / 2, 100 * 1024, 1000, 10), rest(MiB / 2, MiB, 500, 10)},
       kIdle, 1},
      {"a stalled one before a slow one", {rest(MiB / 2, 100 * 1024, 1000, 10), rest(100000, MiB, 2000, 400)}, kIdle,
       1},
      {"of two stalled ones the larger rest", {rest(100000, MiB, 2000, 400), rest(200000, MiB, 2000, 400)}, kIdle,
       1},
  };
  for (const auto& c : cases) EXPECT_EQ(restToShare(c.rests, kNow, c.idle), c.chosen) << c.what;
}

TEST(EndGame, TicksThatWrapAreCountedAcrossTheWrap) {
  const uint32_t now = 300; // the tick count wrapped 2 s after the attempt began
  const std::vector<RestInFlight> rests{{MiB / 2, 1, {MiB, now - 2000, now - 1000}}};
  EXPECT_EQ(restToShare(rests, now, kIdle), std::optional<size_t>(0));
}

} // namespace
} // namespace zk::engine
