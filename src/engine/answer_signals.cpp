#include "engine/answer_signals.h"

namespace zk::engine {

void AnswerSignals::otherSize(int64_t total) {
  std::lock_guard guard(lock_);
  if (!seen_.otherSize) seen_.otherSize = total;
  any_ = true;
}

void AnswerSignals::otherVersion(const std::string& validator) {
  std::lock_guard guard(lock_);
  if (!seen_.otherVersion) seen_.otherVersion = validator;
  any_ = true;
}

void AnswerSignals::refused(int status, const std::string& address) {
  std::lock_guard guard(lock_);
  if (!seen_.refusal) seen_.refusal = Refusal{status, address};
  any_ = true;
}

AnswerSignals::Seen AnswerSignals::take() {
  std::lock_guard guard(lock_);
  Seen taken = std::move(seen_);
  seen_ = {};
  any_ = false;
  return taken;
}

} // namespace zk::engine
