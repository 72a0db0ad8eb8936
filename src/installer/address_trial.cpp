#include "installer/address_trial.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "engine/downloader.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace zk::installer {

namespace {

enum Phase : int { kStarting, kRunning, kFailed };

struct Runner {
  const TrialCandidate* candidate = nullptr;
  // Written by the starter thread before phase leaves kStarting; read by the
  // trial's thread only after that.
  std::unique_ptr<engine::CDownloader> downloader;
  bool failedLocally = false;
  std::atomic<int> phase{kStarting};
  std::thread starter;
};

void deleteTrialFiles(const TrialCandidate& candidate) {
  platform::deleteFile(candidate.target);
  platform::deleteFile(candidate.taskFile);
}

void start(Runner& runner, int workers) {
  const TrialCandidate& candidate = *runner.candidate;
  // A trial file left by an interrupted run is no resume state of this
  // trial: every candidate starts from nothing, so the counts compare.
  deleteTrialFiles(candidate);
  auto downloader = std::make_unique<engine::CDownloader>(candidate.url, candidate.target, candidate.taskFile, workers);
  if (downloader->downloadInit() != engine::EC_SUCCESS) {
    runner.failedLocally = downloader->failedLocally();
    downloader->stop();
    downloader->waitForControlThread();
    downloader.reset();
    deleteTrialFiles(candidate);
    runner.phase = kFailed;
    return;
  }
  downloader->start();
  runner.downloader = std::move(downloader);
  runner.phase = kRunning;
}

} // namespace

TrialOutcome runAddressTrial(const std::vector<TrialCandidate>& candidates, int workers, const TrialLimits& limits,
                             const std::function<void(double)>& progress) {
  auto& clock = platform::clock();
  std::vector<std::unique_ptr<Runner>> runners;
  for (const TrialCandidate& candidate : candidates) {
    auto runner = std::make_unique<Runner>();
    runner->candidate = &candidate;
    Runner* raw = runner.get();
    runner->starter = std::thread([raw, workers] { start(*raw, workers); });
    runners.push_back(std::move(runner));
  }

  TrialOutcome outcome;
  outcome.results.resize(candidates.size());
  const uint32_t begin = clock.tickCount();
  double shown = 0;
  for (;;) {
    clock.sleep(limits.pollMs);
    const uint32_t elapsed = clock.tickCount() - begin;
    int64_t leader = 0;
    bool anyStarted = false;
    bool anyBusy = false; // still asking for the size, or downloading
    for (size_t i = 0; i < runners.size(); ++i) {
      Runner& runner = *runners[i];
      const int phase = runner.phase.load();
      if (phase == kStarting) anyBusy = true;
      if (phase != kRunning) continue;
      anyStarted = true;
      // A finished download's sample is complete only once its control
      // thread has taken the last one.
      const bool running = runner.downloader->getState() != engine::CDownloader::DOWNLOAD_STOP;
      anyBusy = anyBusy || running;
      if (!running) runner.downloader->waitForControlThread();
      outcome.results[i].delivered = runner.downloader->getDownloadInfo().writtenSize;
      leader = std::max(leader, outcome.results[i].delivered);
    }

    const bool decisive = leader >= limits.decisiveBytes;
    const bool settled = leader > 0 && elapsed >= limits.settleMs;
    const bool timedOut = elapsed >= limits.longestMs;
    if (anyStarted) {
      // The bar moves in tenths of a point; finer steps would only load the window.
      double share = std::max(static_cast<double>(elapsed) / limits.longestMs,
                              static_cast<double>(leader) / static_cast<double>(limits.decisiveBytes));
      if (leader > 0) share = std::max(share, static_cast<double>(elapsed) / limits.settleMs);
      share = std::min(share, 1.0);
      if (share >= shown + 0.01 || (share == 1.0 && shown < 1.0)) {
        shown = share;
        progress(shown);
      }
    }
    if (decisive || settled || timedOut || !anyBusy) break;
  }

  // Decided: nothing fetched from now on changes the ranking.
  for (auto& runner : runners) runner->starter.join();
  for (size_t i = 0; i < runners.size(); ++i) {
    TrialResult& result = outcome.results[i];
    result.started = runners[i]->downloader != nullptr;
    // A disk that refused the trial's bytes is no fault of the candidate's.
    const engine::CDownloader* downloader = runners[i]->downloader.get();
    result.failedLocally = runners[i]->failedLocally || (downloader != nullptr && downloader->diskWriteError() != 0);
    const int64_t best = outcome.winner < 0 ? 0 : outcome.results[static_cast<size_t>(outcome.winner)].delivered;
    if (result.delivered > best) outcome.winner = static_cast<int>(i);
  }
  // The losers' transfers are cut off at once: every further byte of theirs
  // is thrown away. The winner's segments in flight get finishMs to end.
  engine::CDownloader* winner = nullptr;
  for (size_t i = 0; i < runners.size(); ++i) {
    if (!runners[i]->downloader) continue;
    if (static_cast<int>(i) == outcome.winner) {
      winner = runners[i]->downloader.get();
      winner->stop();
    } else {
      runners[i]->downloader->abandon();
    }
  }
  if (winner != nullptr) {
    const uint32_t stopped = clock.tickCount();
    while (!winner->hasControlThreadEnded() && clock.tickCount() - stopped < limits.finishMs) {
      clock.sleep(limits.pollMs);
    }
    if (!winner->hasControlThreadEnded()) winner->abandon();
  }
  for (size_t i = 0; i < runners.size(); ++i) {
    Runner& runner = *runners[i];
    if (runner.downloader) {
      runner.downloader->waitForControlThread();
      runner.downloader.reset();
    }
    if (static_cast<int>(i) != outcome.winner) deleteTrialFiles(candidates[i]);
  }
  return outcome;
}

} // namespace zk::installer
