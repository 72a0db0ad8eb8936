#include "installer/source_selection.h"

#include <climits>
#include <easylogging++.h>

#include "engine/download_impl.h"
#include "engine/libcurl_tool.h"
#include "installer/address_trial.h"
#include "installer/announced_url.h"
#include "installer/configure.h"
#include "installer/install_display.h"
#include "installer/uninstall_values.h"
#include "installer/work_folder.h"
#include "report/event_sink.h"
#include "report/event_vocabulary.h"

namespace zk::installer {

namespace {

constexpr const char* kCounterValue = "RequestTooMuchTimes";
constexpr int64_t kPageLimit = 200000;
constexpr int kTrialWorkers = 3;

} // namespace

SourceSelection::SourceSelection(InstallDisplay& display, const CConfigure& configuration,
                                 const CWorkFolder& workFolder, const UninstallValues& uninstallValues)
    : display_(display), configuration_(configuration), workFolder_(workFolder), uninstallValues_(uninstallValues) {}

std::string SourceSelection::getAnnouncedUrl() {
  const std::string page = configuration_.cnetDownloadUrl();
  if (page.empty()) return {};
  std::string text;
  {
    engine::CLibcurlTool tool;
    // A failed request may have left part of the page in text; clearing it keeps a truncated
    // address from being picked out.
    if (tool.sendRequest(page, 0, kPageLimit, false, text) != CURLE_OK) text.clear();
  }
  if (text.empty()) return {};
  const std::string value = announcedUrlIn(text);
  if (value.empty()) return {};
  std::string header;
  engine::CLibcurlTool tool;
  // Only whether the header request succeeds matters; the header itself is dropped.
  if (tool.getHttpHeader(value, header) != CURLE_OK) return {};
  return value;
}

bool SourceSelection::isForbidCDN() {
  std::string text;
  // With no stored counter nothing is barred.
  if (!uninstallValues_.read(kCounterValue, text)) return false;
  return CConfigure::labelInt(text) >= 4;
}

void SourceSelection::increaseRequestTooMuchTimes() {
  std::string text;
  int count = 1;
  if (uninstallValues_.read(kCounterValue, text)) {
    const int number = CConfigure::labelInt(text);
    // A stored value below 1 restarts the count at 1, and INT_MAX stays put instead of
    // overflowing. A stored 3 becomes 4, which is the value that makes isForbidCDN true.
    count = number < 1 ? 1 : (number == INT_MAX ? INT_MAX : number + 1);
  }
  uninstallValues_.write(kCounterValue, std::to_string(count));
}

std::optional<KeptTrial> SourceSelection::takeKeptTrial() {
  std::optional<KeptTrial> taken = std::move(keptTrial_);
  // Moving from an optional leaves it holding a moved-from value, so without the reset keptTrial
  // would still report a trial.
  keptTrial_.reset();
  return taken;
}

std::string SourceSelection::checkRemotePath(std::vector<std::string> candidates) {
  const bool forbidden = isForbidCDN();
  LOG(INFO) << " isForbidCDN: " << (forbidden ? 1 : 0);
  keptTrial_.reset();
  std::string folder;
  if (!workFolder_.createWorkFolder(folder)) return {};

  std::vector<TrialCandidate> eligible;
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (forbidden && engine::CDownLoadImpl::isContentDeliveryAddress(candidates[i])) continue;
    eligible.push_back({i, candidates[i], workFolder_.addressTestFilePath(i), workFolder_.addressTestTaskFilePath(i)});
  }

  int bestPosition = -1;
  bool failedLocally = false; // a candidate could not start: the trial file or the disk
  if (eligible.size() == 1) {
    // Nothing to compare: the one address is the answer, and the download
    // itself finds out whether it delivers.
    bestPosition = static_cast<int>(eligible.front().position);
    display_.ShowProgress(10.0f);
  } else if (!eligible.empty()) {
    const TrialOutcome outcome = runAddressTrial(eligible, kTrialWorkers, kTrialLimits, [this](double share) {
      display_.ShowProgress(static_cast<float>(share * 10));
    });
    for (size_t k = 0; k < eligible.size(); ++k) {
      const TrialResult& result = outcome.results[k];
      failedLocally = failedLocally || result.failedLocally;
      if (result.started) LOG(INFO) << " UrlDownloaded " << eligible[k].position << " " << result.delivered;
    }
    if (outcome.winner >= 0) {
      const TrialCandidate& winner = eligible[static_cast<size_t>(outcome.winner)];
      bestPosition = static_cast<int>(winner.position);
      keptTrial_ = KeptTrial{winner.target, winner.taskFile};
      display_.ShowProgress(10.0f);
    }
  }

  if (bestPosition != -1) {
    const std::string label(1, static_cast<char>('1' + bestPosition));
    report::eventSink().postEvent(report::events::kInfo, report::events::kUrlUsed, label);
    LOG(INFO) << " UrlUsed " << bestPosition << " " << candidates[static_cast<size_t>(bestPosition)];
    return candidates[static_cast<size_t>(bestPosition)];
  }
  LOG(INFO) << " checkRemotePath fail: " << -1;
  // No server is to blame when the file cannot be stored here.
  display_.ShowMessageBox(failedLocally ? ui::MessageKind::diskWriteFailed : ui::MessageKind::noDownloadAddress, {});
  return {};
}

} // namespace zk::installer
