// The installation, from the choice of the download address to the finish
// page, on a thread of its own. Every step is an analytics event and a log
// line; every failure ends on the finish page with Start disabled, most of
// them after a message box. The downloaded setup program runs only after its
// MD5 matched (and, where signing keys are configured, its signature
// verified), and counts as installed only when it ended with exit code 0.
#include <easylogging++.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>

#include "installer/download_purpose.h"
#include "installer/earlier_download.h"
#include "installer/elapsed_minutes.h"
#include "installer/install_ui_mainwnd.h"
#include "ui/main_window_messages.h"
#include "installer/setup_command.h"
#include "installer/signing_policy.h"
#include "installer/trial_download.h"
#include "installer/work_folder.h"
#include "installer/configure.h"
#include "engine/download_impl.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/process_spawn.h"
#include "platform/url_opener.h"
#include "engine/signature_check.h"

namespace zk::installer {

namespace {

constexpr unsigned kPollMs = 1000;
constexpr int kPollsBeforeTimeOut = 60;

// The thank-you page's label per interface language (none for index 2).
constexpr const char* kThankYouLabels[] = {
    "product_url_english", "product_url_japanese", nullptr,        "product_url_spanish",
    "product_url_german",  "product_url_french",   "product_url_russian", "product_url_portuguese"};

uint32_t since(uint32_t start) { return platform::clock().tickCount() - start; }

// Empty when the setup program ended with exit code 0; else "exit N" or
// "signal N".
std::string setupFailure(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status) == 0 ? std::string() : "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

} // namespace

// Leaves the window on the finish page; the main thread resizes it when the
// posted message arrives.
void InstallUIMainWnd::endInstallation() {
  StopSlideShow();
  selectMainTab(0);
  closeKind_ = 1;
  postMessage(ui::WM_INSTALL_ENDED);
}

int InstallUIMainWnd::failInstallation(const std::string& label, ui::MessageKind kind, bool countTooManyRequests,
                                       const std::string& detail) {
  postEvent("DownloaderInfo00", "DownloaderFailed", label);
  if (countTooManyRequests) increaseRequestTooMuchTimes();
  ShowMessageBox(kind, detail);
  ShowInstallFailed();
  endInstallation();
  return -1;
}

int InstallUIMainWnd::InstallThreadFunc(InstallUIMainWnd* window) {
  window->installRunning_ = true;
  const int result = window->runInstallation();
  window->installResult_ = result;
  window->installRunning_ = false;
  return result;
}

int InstallUIMainWnd::runInstallation() {
  InstallUIMainWnd& w = *this;
  CConfigure& configuration = *configuration_;
  const CWorkFolder& workFolder = *workFolder_;

  const uint32_t t0 = platform::clock().tickCount();
  postEvent("DownloaderInfo", "BeginDownload001");

  std::string folder;
  if (!workFolder.createWorkFolder(folder)) {
    // Nothing can be downloaded without the work folder. The user learns
    // which folder it is (it is no fault of the server) instead of watching
    // a page on which nothing happens.
    const std::string unusable = workFolder.workFolderPathAsSet();
    LOG(INFO) << " [Error]: the work folder cannot be used: " << unusable;
    return w.failInstallation("Unknown", ui::MessageKind::workFolderUnusable, false, unusable);
  }

  const std::string announced = w.getAnnouncedUrl();
  if (!announced.empty()) configuration.appendUrl(announced);

  const std::string address = w.checkRemotePath(configuration.urlList());
  const uint32_t t1 = platform::clock().tickCount();
  LOG(INFO) << " Speed-Test Totally Take " << static_cast<double>(t1 - t0) << " ms";

  const std::string setupFile = workFolder.setupFilePath();
  const std::string taskFile = workFolder.taskFilePath();
  reviewEarlierDownload(workFolder, configuration);

  engine::progressSink = &w;
  if (configuration.configSource() == CConfigure::SOURCE_PACKAGE) {
    LOG(INFO) << " Configure Load From File, clearAppData Before Download! ";
    workFolder.clearAppData();
  }

  // Beside the task file, so that a download cut off before its check
  // resumes in the next run while it is still the one the configuration
  // asks for.
  if (!writeDownloadPurpose(workFolder, configuration)) {
    LOG(INFO) << " [Error]: the purpose record " << workFolder.purposeRecordPath()
              << " cannot be written; an interrupted download will start again";
  }

  // The chosen address's trial bytes count toward the download, unless an
  // earlier download kept above resumes instead.
  if (keptTrial_) {
    adoptTrialDownload(keptTrial_->file, keptTrial_->taskFile, setupFile, taskFile);
    keptTrial_.reset();
  }

  engine::CDownLoadImpl downloads;
  std::string downloadedFrom = address;
  int result = downloads.SuperDownloadFile(address, setupFile);
  if (result == engine::CDownLoadImpl::kTooManyRequests) {
    for (const std::string& other : configuration.urlList()) {
      if (other == address) continue;
      platform::deleteFile(taskFile);
      LOG(INFO) << " Use New Url: " << other;
      downloadedFrom = other;
      result = downloads.SuperDownloadFile(other, setupFile);
      break;
    }
  }

  const uint32_t t2 = platform::clock().tickCount();
  const std::string downloadMinutes = minutesText(t2 - t1);
  LOG(INFO) << " Download Totally Take " << downloadMinutes << " minutes And Send To Server";
  postEvent("DownloaderInfo00", "DownloadTime", downloadMinutes);

  switch (result) {
  case engine::CDownLoadImpl::kComplete:
    break;
  case engine::CDownLoadImpl::kNoNetwork:
    return w.failInstallation("-2", ui::MessageKind::networkDisconnected);
  case engine::CDownLoadImpl::kStalled:
    return w.failInstallation("-3", ui::MessageKind::downloadInterrupted);
  case engine::CDownLoadImpl::kTooManyRequests:
    return w.failInstallation("-4", ui::MessageKind::downloadInterrupted, true);
  case engine::CDownLoadImpl::kDiskWriteFailed:
    return w.failInstallation("-6", ui::MessageKind::diskWriteFailed);
  default:
    return w.failInstallation("-1", ui::MessageKind::noDownloadAddress);
  }

  // Downloaded code runs only when it is the program the configuration
  // names; a configuration without digests can name none.
  if (downloads.checkMD5(setupFile, configuration.md5(), configuration.md5Extra(),
                         configuration.softwareVersion()) != 1) {
    return w.failInstallation("-5", ui::MessageKind::md5Mismatch);
  }
  // The configuration and the digests may come over plain HTTP; a key that
  // never leaves the maker decides. A signature that fails is told like a
  // digest that does.
  if (const SigningPolicy signing = signingPolicy(host().package()); signing.required) {
    if (!signing.problem.empty()) {
      LOG(INFO) << " [Error]: the signing keys of " << signing.source << " cannot be used: " << signing.problem;
    }
    if (engine::checkDownloadSignature(signing.keys, setupFile, downloadedFrom) != engine::SignatureVerdict::verified) {
      // Its digest record would keep the refused file for the next run,
      // which would refuse it again: without it the next run downloads
      // afresh.
      platform::deleteFile(workFolder.digestRecordPath());
      return w.failInstallation("-5", ui::MessageKind::md5Mismatch);
    }
  }

  postEvent("DownloaderInfo00", "DownloadSuccess001");
  postEvent("DownloaderInfo", "BeginInstall001");

  const SetupCommand command = setupCommandFor(workFolder.isInnoSetup(), w.GetInstallDir());
  LOG(INFO) << " [Download File Path]: " << setupFile;
  LOG(INFO) << " [Start Install CmdLine]: " << command.commandLine;
  ::chmod(setupFile.c_str(), 0700);
  std::vector<std::string> argv = {setupFile};
  argv.insert(argv.end(), command.arguments.begin(), command.arguments.end());
  const platform::SpawnResult setup = platform::spawnProgram(setupFile, argv);
  // A setup program that cannot start is waited for like one that never
  // ends, and ends in the time-out.
  if (!setup.started()) LOG(INFO) << " [Error]: the setup program did not start, errno " << setup.error;

  float creep = 0.0f;
  int pauses = 0;
  std::optional<int> status;
  for (;;) {
    if (setup.started() && (status = platform::waitForExit(setup.pid, kPollMs))) break;
    if (pauses > kPollsBeforeTimeOut) {
      postEvent("DownloaderInfo", "InstallFailed");
      w.ShowInstallFailed();
      w.ShowMessageBox(ui::MessageKind::installTimedOut);
      w.endInstallation();
      return -1;
    }
    creep = creep >= 9.0f ? creep + (10.0f - creep) / 10.0f : creep + 1.0f;
    w.ShowProgress(90.0f + creep);
    platform::clock().sleep(kPollMs);
    ++pauses;
  }

  LOG(INFO) << " Cmd Finished, nWaitSeconds: " << pauses;
  if (const std::string failure = setupFailure(*status); !failure.empty()) {
    // A setup program that reports failure has not installed the product:
    // the user is told so, and the finish page does not offer to start it.
    LOG(INFO) << " [Error]: the setup program failed: " << failure;
    postEvent("DownloaderInfo", "InstallFailed", failure);
    w.ShowInstallFailed();
    w.ShowMessageBox(ui::MessageKind::setupFailed);
    w.endInstallation();
    return -1;
  }
  w.ShowProgress(100.0f);
  postEvent("DownloaderInfo00", "InstallFinish001");

  const int language = w.thankYouLanguage();
  if (language >= 0 && language < static_cast<int>(std::size(kThankYouLabels)) && kThankYouLabels[language]) {
    const std::string page = w.labelTextOnMain(kThankYouLabels[language]);
    if (!page.empty()) {
      LOG(INFO) << " Open Url: " << page;
      platform::openUrl(page);
    }
  }
  w.WriteInstalledLanguage();
  w.endInstallation();

  const std::string installMinutes = minutesText(since(t2));
  LOG(INFO) << " Install Totally Take " << installMinutes << " minutes And Send To Server";
  postEvent("DownloaderInfo00", "InstalllProgramTime", installMinutes);
  return 0;
}

} // namespace zk::installer
