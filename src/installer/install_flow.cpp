#include "installer/install_flow.h"

#include <easylogging++.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>

#include "engine/download_impl.h"
#include "engine/signature_check.h"
#include "installer/configure.h"
#include "installer/download_purpose.h"
#include "installer/earlier_download.h"
#include "installer/earlier_setup.h"
#include "installer/elapsed_minutes.h"
#include "installer/install_display.h"
#include "installer/setup_command.h"
#include "installer/signing_policy.h"
#include "installer/source_selection.h"
#include "installer/trial_download.h"
#include "installer/work_folder.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/process_spawn.h"
#include "platform/url_opener.h"
#include "report/event_sink.h"
#include "report/event_vocabulary.h"

namespace zk::installer {

namespace {

constexpr unsigned kPollMs = 1000;
constexpr int kPollsBeforeTimeOut = 60;
// The setup program's wait: its polls and the pauses between them until the
// time-out.
constexpr uint32_t kSetupWaitMs = 2 * (kPollsBeforeTimeOut + 1) * kPollMs;

// The thank-you page's label per interface language (none for index 2).
constexpr const char* kThankYouLabels[] = {"product_url_english", "product_url_japanese",  nullptr,
                                           "product_url_spanish", "product_url_german",    "product_url_french",
                                           "product_url_russian", "product_url_portuguese"};

uint32_t since(uint32_t start) { return platform::clock().tickCount() - start; }

void postEvent(const char* category, const char* action, const std::string& label = {}) {
  report::eventSink().postEvent(category, action, label);
}

// Empty when the setup program ended with exit code 0; else "exit N" or
// "signal N".
std::string setupFailure(int status) {
  if (WIFEXITED(status))
    return WEXITSTATUS(status) == 0 ? std::string() : "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

// The outcome of a download that did not complete, and whether its box
// tells what the server showed of it.
struct DownloadFailure {
  int result;
  InstallOutcome outcome;
  bool toldWhy;
};

constexpr DownloadFailure kDownloadFailures[] = {
    {engine::CDownLoadImpl::kNoNetwork, InstallOutcome::networkLost, false},
    {engine::CDownLoadImpl::kStalled, InstallOutcome::downloadStalled, true},
    {engine::CDownLoadImpl::kTooManyRequests, InstallOutcome::tooManyRequests, true},
    {engine::CDownLoadImpl::kDiskWriteFailed, InstallOutcome::diskWriteFailed, false},
    {engine::CDownLoadImpl::kEmptyFile, InstallOutcome::emptyServerFile, true},
    {engine::CDownLoadImpl::kSizesDisagree, InstallOutcome::sizesDisagree, true},
};

// Every other result is a download that failed to start or ended short.
DownloadFailure downloadFailure(int result) {
  for (const DownloadFailure& known : kDownloadFailures) {
    if (known.result == result) return known;
  }
  return {result, InstallOutcome::noDownload, true};
}

} // namespace

InstallFlow::InstallFlow(InstallDisplay& display, CConfigure& configuration, const CWorkFolder& workFolder,
                         SourceSelection& sourceSelection)
    : display_(display), configuration_(configuration), workFolder_(workFolder), sourceSelection_(sourceSelection) {}

// Leaves the window on the finish page.
void InstallFlow::endInstallation() {
  display_.StopSlideShow();
  display_.selectMainTab(0);
  display_.installEnded();
}

InstallOutcome InstallFlow::report(const Failure& failure) {
  const OutcomeReport& told = *outcomeReport(failure.outcome);
  display_.installFailing(failure.outcome);
  // An outcome without a label of its own carries its detail as the label
  // and names nothing in its box.
  const bool detailIsLabel = told.label == nullptr;
  postEvent(told.category, told.action, detailIsLabel ? failure.detail : std::string(told.label));
  if (told.countTooManyRequests) sourceSelection_.increaseRequestTooMuchTimes();
  const std::string boxDetail = detailIsLabel ? std::string() : failure.detail;
  // The download and check failures answer the user before the page turns
  // to failed (some of their answers end the process there); the setup
  // program's failures show the failed page under their box.
  if (told.boxBeforeFailedPage) display_.ShowMessageBox(told.kind, boxDetail);
  display_.ShowInstallFailed();
  if (!told.boxBeforeFailedPage) display_.ShowMessageBox(told.kind, boxDetail);
  endInstallation();
  return failure.outcome;
}

std::optional<InstallFlow::Failure> InstallFlow::prepareWorkFolder() {
  std::string folder;
  if (workFolder_.createWorkFolder(folder)) return std::nullopt;
  // Nothing can be downloaded without the work folder. The user learns
  // which folder it is (it is no fault of the server) instead of watching
  // a page on which nothing happens.
  const std::string unusable = workFolder_.workFolderPathAsSet();
  LOG(INFO) << " [Error]: the work folder cannot be used: " << unusable;
  return Failure{InstallOutcome::workFolderUnusable, unusable};
}

// A setup program that an earlier run started may still run from the setup
// file, which then cannot be written: before any server is asked, it is
// waited for where the run may wait, or the user learns it.
std::optional<InstallFlow::Failure> InstallFlow::waitForEarlierSetup() {
  if (earlierSetupHasEnded(workFolder_.setupFilePath(), waitForEarlierSetup_ ? kSetupWaitMs : 0, kPollMs)) {
    return std::nullopt;
  }
  return Failure{InstallOutcome::setupStillRunning, workFolder_.getSetupFileName()};
}

std::string InstallFlow::chooseAddress() {
  const std::string announced = sourceSelection_.getAnnouncedUrl();
  if (!announced.empty()) configuration_.appendUrl(announced);

  const std::string address = sourceSelection_.checkRemotePath(configuration_.urlList());
  t1_ = platform::clock().tickCount();
  LOG(INFO) << " Speed-Test Totally Take " << static_cast<double>(t1_ - t0_) << " ms";
  return address;
}

void InstallFlow::prepareDownload() {
  reviewEarlierDownload(workFolder_, configuration_);

  engine::progressSink = &display_;
  if (configuration_.configSource() == CConfigure::SOURCE_PACKAGE) {
    LOG(INFO) << " Configure Load From File, clearAppData Before Download! ";
    workFolder_.clearAppData();
  }

  // Beside the task file, so that a download cut off before its check
  // resumes in the next run while it is still the one the configuration
  // asks for.
  if (!writeDownloadPurpose(workFolder_, configuration_)) {
    LOG(INFO) << " [Error]: the purpose record " << workFolder_.purposeRecordPath()
              << " cannot be written; an interrupted download will start again";
  }

  // The chosen address's trial bytes count toward the download, unless an
  // earlier download kept above resumes instead.
  if (const std::optional<KeptTrial> kept = sourceSelection_.takeKeptTrial()) {
    adoptTrialDownload(kept->file, kept->taskFile, workFolder_.setupFilePath(), workFolder_.taskFilePath());
  }
}

std::optional<std::string> InstallFlow::firstOtherAddress(const std::string& used) const {
  for (const std::string& other : configuration_.urlList()) {
    if (other != used) return other;
  }
  return std::nullopt;
}

// One retry, with the first other address, when the content-delivery
// address needed too many requests.
std::optional<InstallFlow::Failure> InstallFlow::download(engine::CDownLoadImpl& downloads, const std::string& address,
                                                          std::string& downloadedFrom) {
  const std::string setupFile = workFolder_.setupFilePath();
  downloadedFrom = address;
  std::string why; // what the server showed of a failure
  int result = downloads.SuperDownloadFile(address, setupFile, engine::CDownLoadImpl::kWorkers, &why);
  if (result == engine::CDownLoadImpl::kTooManyRequests) {
    if (const std::optional<std::string> other = firstOtherAddress(address)) {
      platform::deleteFile(workFolder_.taskFilePath());
      LOG(INFO) << " Use New Url: " << *other;
      downloadedFrom = *other;
      result = downloads.SuperDownloadFile(*other, setupFile, engine::CDownLoadImpl::kWorkers, &why);
    }
  }

  t2_ = platform::clock().tickCount();
  const std::string downloadMinutes = minutesText(t2_ - t1_);
  LOG(INFO) << " Download Totally Take " << downloadMinutes << " minutes And Send To Server";
  postEvent(report::events::kInfo00, report::events::kDownloadTime, downloadMinutes);

  if (result == engine::CDownLoadImpl::kComplete) return std::nullopt;
  const DownloadFailure failed = downloadFailure(result);
  return Failure{failed.outcome, failed.toldWhy ? why : std::string()};
}

// Downloaded code runs only when it is the program the configuration
// names; a configuration without digests can name none.
std::optional<InstallFlow::Failure> InstallFlow::checkDownload(engine::CDownLoadImpl& downloads,
                                                               const kit::SkinPackage* package,
                                                               const std::string& downloadedFrom) {
  const std::string setupFile = workFolder_.setupFilePath();
  if (downloads.checkMD5(setupFile, configuration_.md5(), configuration_.md5Extra(),
                         configuration_.softwareVersion()) != 1) {
    return Failure{InstallOutcome::md5Mismatch, {}};
  }
  // The configuration and the digests may come over plain HTTP; a key that
  // never leaves the maker decides. A signature that fails is told like a
  // digest that does.
  if (const SigningPolicy signing = signingPolicy(package); signing.required) {
    if (!signing.problem.empty()) {
      LOG(INFO) << " [Error]: the signing keys of " << signing.source << " cannot be used: " << signing.problem;
    }
    if (engine::checkDownloadSignature(signing.keys, setupFile, downloadedFrom) != engine::SignatureVerdict::verified) {
      // Its digest record would keep the refused file for the next run,
      // which would refuse it again: without it the next run downloads
      // afresh.
      platform::deleteFile(workFolder_.digestRecordPath());
      return Failure{InstallOutcome::md5Mismatch, {}};
    }
  }
  return std::nullopt;
}

std::optional<InstallFlow::Failure> InstallFlow::runSetup() {
  const std::string setupFile = workFolder_.setupFilePath();
  const SetupCommand command = setupCommandFor(workFolder_.isInnoSetup(), display_.GetInstallDir());
  LOG(INFO) << " [Download File Path]: " << setupFile;
  LOG(INFO) << " [Start Install CmdLine]: " << command.commandLine;
  ::chmod(setupFile.c_str(), 0700);
  std::vector<std::string> argv = {setupFile};
  argv.insert(argv.end(), command.arguments.begin(), command.arguments.end());
  // Left to run on after the time-out, and reaped in the background then.
  platform::ChildProcess setup(setupFile, argv);
  // A setup program that cannot start is waited for like one that never
  // ends, and ends in the time-out.
  if (!setup.started()) LOG(INFO) << " [Error]: the setup program did not start, errno " << setup.error();

  float creep = 0.0f;
  int pauses = 0;
  std::optional<int> status;
  for (;;) {
    if (setup.started() && (status = setup.waitFor(kPollMs))) break;
    if (pauses > kPollsBeforeTimeOut) return Failure{InstallOutcome::setupTimedOut, {}};
    creep = creep >= 9.0f ? creep + (10.0f - creep) / 10.0f : creep + 1.0f;
    display_.ShowProgress(90.0f + creep);
    platform::clock().sleep(kPollMs);
    ++pauses;
  }

  LOG(INFO) << " Cmd Finished, nWaitSeconds: " << pauses;
  if (std::string failure = setupFailure(*status); !failure.empty()) {
    // A setup program that reports failure has not installed the product:
    // the user is told so, and the finish page does not offer to start it.
    LOG(INFO) << " [Error]: the setup program failed: " << failure;
    return Failure{InstallOutcome::setupFailed, std::move(failure)};
  }
  return std::nullopt;
}

void InstallFlow::finish(int thankYouLanguage) {
  display_.ShowProgress(100.0f);
  postEvent(report::events::kInfo00, report::events::kInstallFinish);

  if (thankYouLanguage >= 0 && thankYouLanguage < static_cast<int>(std::size(kThankYouLabels)) &&
      kThankYouLabels[thankYouLanguage]) {
    const std::string page = display_.controlText(kThankYouLabels[thankYouLanguage]);
    if (!page.empty()) {
      LOG(INFO) << " Open Url: " << page;
      platform::openUrl(page);
    }
  }
  display_.WriteInstalledLanguage();
  endInstallation();

  const std::string installMinutes = minutesText(since(t2_));
  LOG(INFO) << " Install Totally Take " << installMinutes << " minutes And Send To Server";
  postEvent(report::events::kInfo00, report::events::kInstallProgramTime, installMinutes);
}

InstallOutcome InstallFlow::run(int thankYouLanguage, const kit::SkinPackage* package) {
  t0_ = platform::clock().tickCount();
  postEvent(report::events::kInfo, report::events::kBeginDownload);

  if (auto failed = prepareWorkFolder()) return report(*failed);
  if (auto failed = waitForEarlierSetup()) return report(*failed);
  const std::string address = chooseAddress();
  prepareDownload();
  engine::CDownLoadImpl downloads;
  std::string downloadedFrom;
  if (auto failed = download(downloads, address, downloadedFrom)) return report(*failed);
  if (auto failed = checkDownload(downloads, package, downloadedFrom)) return report(*failed);

  postEvent(report::events::kInfo00, report::events::kDownloadSuccess);
  postEvent(report::events::kInfo, report::events::kBeginInstall);
  if (auto failed = runSetup()) return report(*failed);
  finish(thankYouLanguage);
  return InstallOutcome::installed;
}

} // namespace zk::installer
