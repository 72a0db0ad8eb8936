// Choosing the download address: the page-announced address, a live trial of
// every candidate, and the per-machine count of content-delivery failures
// that bars such addresses once it reaches 4.
#include <climits>
#include <easylogging++.h>

#include "Common/announced_url.h"
#include "Common/install_ui_mainwnd.h"
#include "Common/work_folder.h"
#include "configure.h"
#include "download_impl.h"
#include "downloader.h"
#include "libcurl_tool.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace zk::installer {

namespace {

constexpr const char* kCounterValue = "RequestTooMuchTimes";
constexpr int64_t kPageLimit = 200000;
constexpr int kTrialWorkers = 3;
constexpr int kTrialSeconds = 8;

} // namespace

// Fetches the configured page, takes the address announced in its text and returns it once a
// header request to that address succeeds. An empty result stands for every failure along the way,
// from an unset page to an address that does not answer.
std::string InstallUIMainWnd::getAnnouncedUrl() {
  const std::string page = configuration_->cnetDownloadUrl();
  if (page.empty()) return {};
  std::string text;
  {
    CLibcurlTool tool;
    // A failed request may leave part of the page in text; clearing it keeps a cut-off address
    // from being picked up below.
    if (tool.sendRequest(page, 0, kPageLimit, false, text) != CURLE_OK) text.clear();
  }
  if (text.empty()) return {};
  const std::string value = announcedUrlIn(text);
  if (value.empty()) return {};
  std::string header;
  CLibcurlTool tool;
  if (tool.getHttpHeader(value, header) != CURLE_OK) return {};
  return value;
}

// A missing counter counts as no failures, so such addresses stay allowed on a fresh machine.
bool InstallUIMainWnd::isForbidCDN() {
  std::string text;
  if (!readUninstallValue(kCounterValue, text)) return false;
  return CConfigure::labelInt(text) >= 4;
}

void InstallUIMainWnd::increaseRequestTooMuchTimes() {
  std::string text;
  int count = 1;
  if (readUninstallValue(kCounterValue, text)) {
    const int number = CConfigure::labelInt(text);
    // A stored 3 becomes 4, a value below 1 restarts at 1, and INT_MAX stays put because adding to
    // it would overflow.
    count = number < 1 ? 1 : (number == INT_MAX ? INT_MAX : number + 1);
  }
  writeUninstallValue(kCounterValue, std::to_string(count));
}

// Tries the candidates one after another for about 8 seconds each and returns the one that
// delivered the most bytes, or an empty string. It blocks its caller throughout.
std::string InstallUIMainWnd::checkRemotePath(std::vector<std::string> candidates) {
  const bool forbidden = isForbidCDN();
  LOG(INFO) << " isForbidCDN: " << (forbidden ? 1 : 0);
  const double n = static_cast<double>(candidates.size());
  int64_t bestCount = 0;
  int bestPosition = -1;
  bool lackedRoom = false; // a candidate could not start: the disk is too full for the file
  for (size_t i = 0; i < candidates.size(); ++i) {
    const std::string& candidate = candidates[i];
    std::string folder;
    if (!workFolder_->createWorkFolder(folder)) return {};
    const std::string target = workFolder_->addressTestFilePath();
    const std::string taskFile = workFolder_->addressTestTaskFilePath();
    if (forbidden && CDownLoadImpl::isContentDeliveryAddress(candidate)) continue;

    auto trial = std::make_unique<CDownloader>(candidate, target, taskFile, kTrialWorkers);
    if (trial->downloadInit() != EC_SUCCESS) {
      lackedRoom = lackedRoom || trial->taskManager().lackedRoom();
      platform::deleteFile(target);
      platform::deleteFile(taskFile);
      trial->stop();
      trial->waitForControlThread();
      continue;
    }
    trial->start();
    for (int k = 1; k <= kTrialSeconds; ++k) {
      platform::clock().sleep(1000);
      // The trials together fill 0 to 10 on the progress scale. With two candidates, second 4 of
      // the first gives 2.5, its end gives 5, and the second ends at 10.
      const double share = (k / static_cast<double>(kTrialSeconds) * 10) / n + (static_cast<double>(i) * 10) / n;
      ShowProgress(static_cast<float>(share));
    }
    const int64_t count = trial->getDownloadInfo().downloadedSize;
    LOG(INFO) << " UrlDownloaded " << i << " " << count;
    // The strict comparison leaves a candidate without any data unchosen and gives a tie to the
    // earlier one.
    if (count > bestCount) {
      bestCount = count;
      bestPosition = static_cast<int>(i);
    }
    // The control thread must be done and the downloader destroyed before the files are deleted,
    // since the next trial uses the same two paths.
    trial->stop();
    trial->waitForControlThread();
    trial.reset();
    platform::deleteFile(target);
    platform::deleteFile(taskFile);
    ShowProgress(static_cast<float>((static_cast<double>(i) + 1) * 10 / n));
  }
  if (bestPosition != -1) {
    // The event counts from 1, so position 0 is reported as "1", while the log line keeps the
    // position from 0.
    const std::string label(1, static_cast<char>('1' + bestPosition));
    postEvent("DownloaderInfo", "UrlUsed", label);
    LOG(INFO) << " UrlUsed " << bestPosition << " " << candidates[static_cast<size_t>(bestPosition)];
    return candidates[static_cast<size_t>(bestPosition)];
  }
  LOG(INFO) << " checkRemotePath fail: " << -1;
  // No server is to blame when the disk has no room for the file.
  ShowMessageBox(lackedRoom ? ui::MessageKind::diskWriteFailed : ui::MessageKind::noDownloadAddress);
  return {};
}

} // namespace zk::installer
