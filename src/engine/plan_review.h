// What the control thread of a download does when its answers contradict
// the plan (answer_signals.h):
// - A redirect target refused a request (401, 403, 404, 410: a signed
//   address that expired). The address the download was given is probed
//   again, following its redirects afresh, and every later request goes to
//   the target found; at most kMaxRenewals times per download.
// - An answer announced another size of the whole file, or a 200 to If-Range
//   carried another version. Once the attempts under way have ended, the
//   file is probed once more. If it changed, the download is planned afresh
//   (at most kMaxFreshPlans times); if the probe finds what the plan says,
//   the server's answers disagree with it and the download ends, instead of
//   asking again for answers it cannot use.
//
// Threads: the control thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/answer_signals.h"
#include "engine/download_task_manager.h"

namespace zk::engine {

class PlanReview {
public:
  PlanReview(CDownloadTaskManager& tasks, AnswerSignals& signals, std::string givenUrl);

  enum class Step {
    goOn,          // hand out work as usual
    holdDispatch,  // hand out nothing until the attempts under way have ended
    planAfresh,    // the file changed: the table holds the probe to plan from
    sizesDisagree, // end the download: the answers carry another size than the server announces
    dropIfRange,   // the server sends all of the file to If-Range with the version it names: ask without it
  };
  // Called on every running pass; attemptsUnderWay: some worker is busy.
  Step review(bool attemptsUnderWay);

  // The size the answers announced, for sizesDisagree.
  int64_t otherSize() const { return otherSize_; }

  static constexpr int kMaxRenewals = 3;
  static constexpr int kMaxFreshPlans = 3;
  // Checks whose probe found no size before an answer of another size ends
  // the download all the same.
  static constexpr int kMaxInconclusive = 3;

private:
  // The target refused: probe the given address afresh.
  void renewTarget(const AnswerSignals::Refusal& refusal);
  // The probe finds another file than the plan's.
  bool differsFromPlan(const ProbeResult& probe) const;
  Step checkOnceMore();

  CDownloadTaskManager& tasks_;
  AnswerSignals& signals_;
  std::string givenUrl_;
  std::optional<int64_t> pendingSize_;
  std::optional<std::string> pendingVersion_;
  std::optional<ProbeResult> changed_; // a renewal's probe found another file
  int renewals_ = 0;
  int freshPlans_ = 0;
  int inconclusive_ = 0;
  int64_t otherSize_ = 0;
};

} // namespace zk::engine
