/*
 * Lends request slots through take() and gets them back through release(), whose outcome decides
 * whether a slot is free at once, waits out its back-off or closes. What release() records also
 * decides when a later take() reopens one slot on trial.
 */
#include "engine/connection_slots.h"

#include <algorithm>
#include <easylogging++.h>

namespace zk::engine {

namespace {

// Tick differences wrap like a system tick count.
bool reached(uint32_t now, uint32_t when) { return static_cast<int32_t>(now - when) >= 0; }

} // namespace

ConnectionSlots::ConnectionSlots(int slots) {
  slots_.resize(static_cast<size_t>(std::max(slots, 1)));
  for (size_t i = 0; i < slots_.size(); ++i) slots_[i].backoff = RetryBackoff(i + 1);
}

int ConnectionSlots::openCount() const {
  return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& slot) { return slot.open; }));
}

void ConnectionSlots::growIfDue(uint32_t now) {
  // One trial at a time: while trial_ is set, nothing more opens. After a refusal at tick 1000
  // with growAfterMs_ at 5000, growth is possible from tick 6000.
  if (!limited_ || trial_ >= 0 || !answeredSince_ || !reached(now, lastChange_ + growAfterMs_)) return;
  const auto closed = std::find_if(slots_.begin(), slots_.end(), [](const Slot& slot) { return !slot.open; });
  if (closed == slots_.end()) {
    limited_ = false;
    return;
  }
  *closed = Slot{true, false, false, 0, RetryBackoff(static_cast<uint64_t>(now))};
  trial_ = static_cast<int>(closed - slots_.begin());
  lastChange_ = now;
  LOG(INFO) << " Connections: trying " << openCount();
}

int ConnectionSlots::take(uint32_t now) {
  growIfDue(now);
  for (size_t i = 0; i < slots_.size(); ++i) {
    Slot& slot = slots_[i];
    if (!slot.open || slot.busy || (slot.waiting && !reached(now, slot.notBefore))) continue;
    slot.busy = true;
    return static_cast<int>(i);
  }
  return -1;
}

void ConnectionSlots::release(int index, Outcome outcome, const ServerAnswer& answer, uint32_t now) {
  if (index < 0 || static_cast<size_t>(index) >= slots_.size()) return;
  Slot& slot = slots_[static_cast<size_t>(index)];
  slot.busy = false;
  const bool trial = index == trial_;
  // The server was not asked, so back-off and trial_ stay as they are and a trial slot remains on
  // trial.
  if (outcome == Outcome::noRequest) return;
  if (trial) trial_ = -1;
  if (outcome == Outcome::delivered) {
    answeredSince_ = true;
    slot.backoff.succeeded();
    slot.waiting = false;
    return;
  }
  if (answer.refused()) {
    lastChange_ = now;
    answeredSince_ = false;
    // Successive refused trials give 10000, 20000, 40000, then 60000; a delivery does not shorten
    // it again.
    if (trial) growAfterMs_ = std::min(growAfterMs_ * 2, kMostGrowAfterMs);
    // The last open slot never closes; it falls through to the back-off below, so take() can still
    // find one later.
    if (openCount() > 1) {
      // The others get answers, or are being refused too: either way one
      // connection fewer is what the server can take.
      slot.open = false;
      limited_ = true;
      LOG(INFO) << " Connections: " << openCount() << " after " << answer.describe();
      return;
    }
  }
  slot.notBefore = now + slot.backoff.failed(answer.retryAfterMs);
  slot.waiting = true;
}

} // namespace zk::engine
