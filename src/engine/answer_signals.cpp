/*
 * Gathers reports under one lock until take() hands them over and empties the store for the next
 * round.
 */
#include "engine/answer_signals.h"

namespace zk::engine {

void AnswerSignals::otherSize(int64_t total) {
  const zk::platform::MutexLock guard(lock_);
  if (!seen_.otherSize) seen_.otherSize = total;
  any_ = true;
}

void AnswerSignals::otherVersion(const std::string& validator) {
  const zk::platform::MutexLock guard(lock_);
  if (!seen_.otherVersion) seen_.otherVersion = validator;
  any_ = true;
}

void AnswerSignals::refused(int status, const std::string& address) {
  const zk::platform::MutexLock guard(lock_);
  if (!seen_.refusal) seen_.refusal = Refusal{status, address};
  any_ = true;
}

AnswerSignals::Seen AnswerSignals::take() {
  const zk::platform::MutexLock guard(lock_);
  Seen taken = std::move(seen_);
  // A moved-from optional still holds a value, so without this reset the next report of that kind
  // would be dropped.
  seen_ = {};
  any_ = false;
  return taken;
}

} // namespace zk::engine
