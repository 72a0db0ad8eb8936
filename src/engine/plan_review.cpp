#include "engine/plan_review.h"

#include <easylogging++.h>

namespace zk::engine {

PlanReview::PlanReview(CDownloadTaskManager& tasks, AnswerSignals& signals, std::string givenUrl)
    : tasks_(tasks), signals_(signals), givenUrl_(std::move(givenUrl)) {}

bool PlanReview::differsFromPlan(const ProbeResult& probe) const {
  if (probe.length != tasks_.getContentLengthValue()) return true;
  const std::string& planned = tasks_.validator();
  return !planned.empty() && !probe.validator.empty() && probe.validator != planned;
}

void PlanReview::renewTarget(const AnswerSignals::Refusal& refusal) {
  // Only the current target counts, and only one a redirect led to: the
  // given address itself has nothing to renew.
  if (refusal.address != tasks_.getRemotePath() || refusal.address == givenUrl_) return;
  if (renewals_ == kMaxRenewals) {
    LOG(INFO) << " [Error]: " << refusal.address << " refused with " << refusal.status << "; its address was renewed "
              << kMaxRenewals << " times already";
    ++renewals_;
    return;
  }
  if (renewals_ > kMaxRenewals) return;
  ++renewals_;
  LOG(INFO) << " [Error]: " << refusal.address << " refused with " << refusal.status << ", asking " << givenUrl_
            << " afresh";
  const ProbeResult probe = tasks_.probeFrom(givenUrl_);
  if (probe.length == 0) {
    LOG(INFO) << " [Error]: " << givenUrl_ << " gave no size, the download keeps its address";
    return;
  }
  if (differsFromPlan(probe)) {
    changed_ = probe;
    return;
  }
  tasks_.retarget(probe.address);
  LOG(INFO) << " The download goes on from " << probe.address;
}

PlanReview::Step PlanReview::review(bool attemptsUnderWay) {
  if (signals_.any()) {
    AnswerSignals::Seen seen = signals_.take();
    if (seen.refusal) renewTarget(*seen.refusal);
    if (seen.otherSize && !pendingSize_) pendingSize_ = seen.otherSize;
    if (seen.otherVersion && !pendingVersion_) pendingVersion_ = seen.otherVersion;
  }
  if (!pendingSize_ && !pendingVersion_ && !changed_) return Step::goOn;
  // Answers under way may still bring what the plan expects; the file is
  // judged once they have ended.
  if (attemptsUnderWay) return Step::holdDispatch;
  return checkOnceMore();
}

PlanReview::Step PlanReview::checkOnceMore() {
  const int64_t planned = tasks_.getContentLengthValue();
  std::optional<ProbeResult> probe = std::move(changed_);
  changed_.reset();
  if (!probe) {
    LOG(INFO) << " An answer announced " << (pendingSize_ ? std::to_string(*pendingSize_) + " bytes" : "")
              << (pendingSize_ && pendingVersion_ ? " and " : "")
              << (pendingVersion_ ? "version " + (pendingVersion_->empty() ? "(none)" : *pendingVersion_) : "")
              << " instead of the plan's " << planned << " bytes; asking " << givenUrl_ << " once more";
    probe = tasks_.probeFrom(givenUrl_);
  }
  const std::optional<int64_t> other = pendingSize_;
  pendingSize_.reset();
  pendingVersion_.reset();
  if (probe->length == 0) {
    // Nothing learnt: the answers are judged again when they disagree again,
    // a few times.
    if (++inconclusive_ <= kMaxInconclusive || !other) return Step::goOn;
  } else if (differsFromPlan(*probe)) {
    if (freshPlans_ < kMaxFreshPlans) {
      ++freshPlans_;
      tasks_.adoptProbe(*probe);
      return Step::planAfresh;
    }
    LOG(INFO) << " [Error]: The file changed " << kMaxFreshPlans << " times during the download";
  } else if (!other) {
    // Only the version differed, and the server names the planned one: it
    // does not take If-Range as it is sent, and would send all of the file
    // to every request that carries it.
    LOG(INFO) << " The server answers If-Range " << tasks_.validator()
              << " with all of the file, though it names that version: ranges are asked without it";
    return Step::dropIfRange;
  }
  otherSize_ = other.value_or(probe->length);
  LOG(INFO) << " [Error]: The server announces " << planned << " bytes for the file, but its answers carry "
            << otherSize_ << " bytes: the download stops";
  return Step::sizesDisagree;
}

} // namespace zk::engine
