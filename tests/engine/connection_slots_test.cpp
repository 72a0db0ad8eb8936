// The connections of one download: a server that limits its clients keeps
// as many as it answers, one that refuses everything is asked by one at the
// pace of its back-off, and more are tried again once refusals stop.
#include <gtest/gtest.h>

#include "engine/connection_slots.h"

namespace zk::engine {
namespace {

using Outcome = ConnectionSlots::Outcome;

const ServerAnswer kRefused{503, std::nullopt, "", CURLE_WRITE_ERROR};
const ServerAnswer kServerError{500, std::nullopt, "", CURLE_WRITE_ERROR};
const ServerAnswer kDelivered{206, std::nullopt, "", CURLE_OK};

// Takes every slot free at now.
std::vector<int> takeAll(ConnectionSlots& slots, uint32_t now) {
  std::vector<int> taken;
  for (int slot = slots.take(now); slot >= 0; slot = slots.take(now)) taken.push_back(slot);
  return taken;
}

TEST(ConnectionSlots, AServerThatAnswersTwoKeepsTwoAndIsTriedWithMoreLater) {
  ConnectionSlots slots(10);
  const std::vector<int> first = takeAll(slots, 0);
  ASSERT_EQ(first.size(), 10u);
  for (size_t i = 2; i < first.size(); ++i) slots.release(first[i], Outcome::failed, kRefused, 100);
  EXPECT_EQ(slots.openCount(), 2);
  EXPECT_EQ(slots.take(200), -1) << "the two that get answers are still in use";

  // The two deliver and go on; no third request meanwhile.
  uint32_t now = 1000;
  for (; now < 1000 + ConnectionSlots::kGrowAfterMs - 200; now += 1000) {
    slots.release(first[0], Outcome::delivered, kDelivered, now);
    slots.release(first[1], Outcome::delivered, kDelivered, now);
    EXPECT_EQ(takeAll(slots, now).size(), 2u) << now;
  }
  // No refusal for a while: one more is tried, and refused again.
  now = 100 + ConnectionSlots::kGrowAfterMs;
  const int trial = slots.take(now);
  ASSERT_GE(trial, 0);
  EXPECT_EQ(slots.openCount(), 3);
  slots.release(trial, Outcome::failed, kRefused, now + 10);
  EXPECT_EQ(slots.openCount(), 2);
  // The next try waits twice as long, while the two go on.
  const uint32_t refusal = now + 10;
  for (now = refusal + 1000; now <= refusal + 2 * ConnectionSlots::kGrowAfterMs; now += 1000) {
    slots.release(first[0], Outcome::delivered, kDelivered, now);
    slots.release(first[1], Outcome::delivered, kDelivered, now);
    const size_t expected = now < refusal + 2 * ConnectionSlots::kGrowAfterMs ? 2 : 3;
    EXPECT_EQ(takeAll(slots, now).size(), expected) << now - refusal;
  }
}

TEST(ConnectionSlots, AServerThatRefusesEverythingIsAskedByOneConnectionThatWaits) {
  ConnectionSlots slots(10);
  for (int slot : takeAll(slots, 0)) slots.release(slot, Outcome::failed, kRefused, 10);
  ASSERT_EQ(slots.openCount(), 1);
  const int last = slots.take(10);
  EXPECT_EQ(last, -1) << "the last one waits its back-off";
  uint32_t now = 10;
  int requests = 0;
  // Over a minute: the back-off doubles, so a few requests at most.
  while (now < 60000) {
    const int slot = slots.take(now);
    if (slot >= 0) {
      ++requests;
      slots.release(slot, Outcome::failed, kRefused, now);
    }
    now += 50;
  }
  EXPECT_GE(requests, 4);
  EXPECT_LE(requests, 9);
}

TEST(ConnectionSlots, AServerErrorWaitsWithoutClosingAndADeliveryEndsTheWait) {
  ConnectionSlots slots(2);
  const int a = slots.take(0);
  const int b = slots.take(0);
  slots.release(a, Outcome::failed, kServerError, 0);
  EXPECT_EQ(slots.openCount(), 2);
  EXPECT_EQ(slots.take(1), -1) << "a waits, b is in use";
  slots.release(b, Outcome::delivered, kDelivered, 1);
  EXPECT_EQ(slots.take(1), b);
  EXPECT_EQ(slots.take(RetryBackoff::kFirstMs), a);
  slots.release(a, Outcome::delivered, kDelivered, RetryBackoff::kFirstMs);
  slots.release(b, Outcome::noRequest, {}, RetryBackoff::kFirstMs);
  EXPECT_EQ(takeAll(slots, RetryBackoff::kFirstMs).size(), 2u);
}

} // namespace
} // namespace zk::engine
