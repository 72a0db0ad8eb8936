// The connections one download uses: how many requests may be under way at
// once, and when each connection may ask again.
//
// A download starts with one slot per worker. A slot whose attempt brought
// nothing waits its back-off (retry_backoff.h) before its next request. A
// slot the server refused (503, 429, or a connection it would not take)
// closes while others stay open: a server that limits its clients'
// connections is left with as many as it answers, and one that refuses
// everything is asked by a single connection, at the pace of its back-off.
// Once kGrowAfterMs passed without a refusal, and answers came meanwhile
// (refusals stopped, not only paused for a back-off), one slot opens again; if that
// one is refused too, the server still limits, and the next try waits twice
// as long (at most kMostGrowAfterMs).
//
// Threads: the control thread of the download alone.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/retry_backoff.h"
#include "engine/server_answer.h"

namespace zk::engine {

class ConnectionSlots {
public:
  static constexpr uint32_t kGrowAfterMs = 5000;
  static constexpr uint32_t kMostGrowAfterMs = 60000;

  enum class Outcome { noRequest, delivered, failed };

  explicit ConnectionSlots(int slots);

  // A slot that may start a request at now (open, unused, its wait over),
  // now in use; -1 when there is none. Opens a closed slot first when the
  // time has come to try one more.
  int take(uint32_t now);
  // The attempt made through slot has ended.
  void release(int slot, Outcome outcome, const ServerAnswer& answer, uint32_t now);

  int openCount() const;

private:
  struct Slot {
    bool open = true;
    bool busy = false;
    bool waiting = false; // notBefore applies
    uint32_t notBefore = 0;
    RetryBackoff backoff;
  };
  void growIfDue(uint32_t now);

  std::vector<Slot> slots_;
  bool limited_ = false;       // a slot was closed since the download began
  uint32_t lastChange_ = 0;    // tick of the last refusal or opening
  bool answeredSince_ = false; // an attempt delivered since the last refusal
  uint32_t growAfterMs_ = kGrowAfterMs;
  int trial_ = -1; // the slot opened last, until its first attempt ends
};

} // namespace zk::engine
