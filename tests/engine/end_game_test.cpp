#include "engine/end_game.h"

#include <gtest/gtest.h>

#include "engine/download_task.h"

namespace zk::engine {
namespace {

constexpr int64_t MiB = SEGMENT_SIZE;
constexpr int64_t KiB = 1024;
constexpr uint32_t kNow = 100000;

// A rest of `rest` bytes whose attempt began `ageMs` ago, has received
// `bytes` and the last of them `quietMs` ago.
RestInFlight rest(int64_t rest, int64_t bytes, uint32_t ageMs, uint32_t quietMs, bool cuttable = false,
                  int32_t holders = 1) {
  return {rest, holders, cuttable, {bytes, kNow - ageMs, kNow - quietMs}};
}

// The idle worker: its last run came at 2 MiB/s over an 80 ms round trip.
const RunHistory kIdle{2 * MiB, 80000, 1, true, false};
const RunHistory kSlowIdle{200 * KiB, 80000, 1, true, false};

TEST(EndGame, AnIdleWorkerTakesPartOfTheRestWhereThatSavesTheMostTime) {
  const std::optional<RestShare> none;
  const struct {
    const char* what;
    std::vector<RestInFlight> rests;
    RunHistory idle;
    std::optional<RestShare> share;
  } cases[] = {
      {"nothing in flight", {}, kIdle, none},
      // 512 KiB left at 2 MiB/s: 250 ms; a second request needs 330 ms.
      {"at the idle connection's pace", {rest(MiB / 2, MiB, 500, 10)}, kIdle, none},
      {"at a tenth of it: the same rest again", {rest(MiB / 2, 200 * KiB, 1000, 10)}, kIdle, RestShare{0, 0}},
      // The holder keeps what it brings while the new request brings the
      // rest: 300 ms' worth, about 60 KiB.
      {"at a tenth of it, cut", {rest(MiB / 2, 200 * KiB, 1000, 10, true)}, kIdle, RestShare{0, 61571}},
      // Two connections of one pace share the rest, the holder a round trip's worth more.
      {"both slow, cut", {rest(MiB, 200 * KiB, 1000, 10, true)}, kSlowIdle, RestShare{0, 532480}},
      {"both slow, cut, no round trip known",
       {rest(MiB / 2, 200 * KiB, 1000, 10, true)},
       RunHistory{},
       RestShare{0, 262144}},
      {"slow, the idle rate unknown and the task cut", {rest(MiB / 2, 200 * KiB, 1000, 10)}, RunHistory{}, none},
      {"fast: a cut saves too little", {rest(MiB / 2, 10 * MiB, 200, 10, true)}, kIdle, none},
      {"stalled: no byte for a while", {rest(MiB / 2, MiB, 2000, kQuietMs, true)}, kIdle, RestShare{0, 0}},
      {"stalled, the idle rate unknown", {rest(MiB / 2, MiB, 2000, kQuietMs)}, RunHistory{}, RestShare{0, 0}},
      {"no byte yet, the answer may be on its way",
       {rest(MiB, 0, kSilentStartMs - 1, kSilentStartMs - 1, true)},
       kIdle,
       none},
      {"no byte since it was handed out", {rest(MiB, 0, kSilentStartMs, kSilentStartMs, true)}, kIdle, RestShare{0, 0}},
      {"too young to judge", {rest(MiB, 1000, kLeastAgeMs - 1, kQuietMs)}, kIdle, none},
      // Two round trips of 150 ms are more than kLeastAgeMs.
      {"younger than two round trips", {rest(MiB, 1000, 299, kQuietMs)}, {2 * MiB, 150000, 1, true, false}, none},
      {"too small a rest", {rest(kLeastRest - 1, MiB, 1000, 10)}, kIdle, none},
      {"a small rest, stalled", {rest(1000, MiB, 1000, kQuietMs)}, kIdle, RestShare{0, 0}},
      {"fetched twice already", {rest(MiB, 0, 5000, 5000, false, kMostHolders)}, kIdle, none},
      {"the slowest of three",
       {rest(MiB / 2, 200 * KiB, 1000, 10), rest(MiB / 2, 100 * KiB, 1000, 10), rest(MiB / 2, MiB, 500, 10)},
       kIdle,
       RestShare{1, 0}},
      {"a stalled one before a slow one",
       {rest(MiB / 2, 100 * KiB, 1000, 10), rest(100000, MiB, 2000, 400)},
       kIdle,
       RestShare{1, 0}},
      {"of two stalled ones the larger rest",
       {rest(100000, MiB, 2000, 400), rest(200000, MiB, 2000, 400)},
       kIdle,
       RestShare{1, 0}},
  };
  for (const auto& c : cases) {
    const auto share = restToShare(c.rests, kNow, c.idle);
    ASSERT_EQ(share.has_value(), c.share.has_value()) << c.what;
    if (!share) continue;
    EXPECT_EQ(share->index, c.share->index) << c.what;
    // Within a few bytes of the reckoning in the comments.
    EXPECT_NEAR(static_cast<double>(share->from), static_cast<double>(c.share->from), 2048) << c.what;
  }
}

TEST(EndGame, TicksThatWrapAreCountedAcrossTheWrap) {
  const uint32_t now = 300; // the tick count wrapped 2 s after the attempt began
  const std::vector<RestInFlight> rests{{MiB / 2, 1, false, {MiB, now - 2000, now - 1000}}};
  EXPECT_EQ(restToShare(rests, now, kIdle), (std::optional<RestShare>(RestShare{0, 0})));
}

} // namespace
} // namespace zk::engine
