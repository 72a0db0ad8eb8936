#include "installer/unattended_install.h"

#include <easylogging++.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "installer/configure.h"
#include "installer/install_ui_mainwnd.h"
#include "kit/combo.h"
#include "kit/edit.h"
#include "kit/headless_host.h"
#include "kit/headless_window.h"
#include "kit/progress.h"
#include "kit/text_markup.h"
#include "language/language_table.h"
#include "net/proxy.h"
#include "report/event_vocabulary.h"
#include "report/user_log.h"

namespace zk::installer {

namespace {

// No language has this index, so the installation opens no thank-you page.
constexpr int kNoThankYouPage = -1;

void writeLine(std::FILE* out, const std::string& line) {
  if (out == nullptr) return;
  std::fprintf(out, "%s\n", line.c_str());
  std::fflush(out);
}

// A folder typed relative to the current one means the same folder from
// the setup program's point of view.
std::string absoluteFolder(const std::string& folder) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
  return error ? folder : absolute.string();
}

} // namespace

int UnattendedInstall::languageIndexOf(std::string_view code) {
  for (int index = 0; index < language::kLanguageCount; ++index) {
    if (language::languageEntry(index)->innoCode == code) return index;
  }
  return -1;
}

std::string UnattendedInstall::languageCodes() {
  std::string codes;
  for (int index = 0; index < language::kLanguageCount; ++index) {
    if (!codes.empty()) codes += ' ';
    codes += language::languageEntry(index)->innoCode;
  }
  return codes;
}

std::optional<UnattendedExit> UnattendedInstall::refuse(const platform::UnattendedArguments& arguments,
                                                        std::FILE* errors) {
  if (!arguments.language.empty() && languageIndexOf(arguments.language) < 0) {
    writeLine(errors,
              "zendrik-setup: unknown language code \"" + arguments.language + "\"; the codes are: " + languageCodes());
    return UnattendedExit::badArguments;
  }
  if (!arguments.acceptLicense) {
    writeLine(errors,
              "zendrik-setup: nothing installed: the licence agreement was not accepted; "
              "run again with --accept-license to accept it");
    return UnattendedExit::licenceNotAccepted;
  }
  return std::nullopt;
}

UnattendedInstall::UnattendedInstall(platform::UnattendedArguments arguments, std::FILE* terminal, std::FILE* errors)
    : arguments_(std::move(arguments)), terminal_(terminal), errors_(errors),
      progress_(terminal, terminal != nullptr && ::isatty(::fileno(terminal)) == 1) {}

UnattendedInstall::~UnattendedInstall() = default;

bool UnattendedInstall::open(kit::HeadlessHost& host, InstallUIMainWnd& window) {
  host_ = &host;
  window_ = &window;
  // The sender is made before the window, which posts its first events
  // while it is built.
  report::CUserLog::instance();
  window.setFailureObserver([this](InstallOutcome outcome) { installFailing(outcome); });
  window.setMessageBoxObserver(
      [this](ui::MessageKind kind, const std::string& detail) { messageBoxRaised(kind, detail); });
  host.setModalDriver([this](kit::WindowCore& box) { closeBox(box); });

  // The configuration service may keep the start waiting for a while.
  writeLine(terminal_, "connecting to the configuration service...");
  if (!window.create(host, nullptr, {"Zendrik Setup"})) {
    writeLine(errors_, "zendrik-setup: the installer window could not be built");
    return false;
  }
  window.setThankYouLanguage(kNoThankYouPage);
  // Nobody could be told that an earlier run's setup program still runs:
  // the run waits for it as long as for its own.
  window.setWaitForEarlierSetup(true);
  if (!arguments_.language.empty()) {
    // Chosen in the list, as a user would: the texts follow the choice.
    const int index = languageIndexOf(arguments_.language);
    auto* list = window.findControl<kit::Combo>("language_combox");
    if (list != nullptr) list->selectItem(index);
    if (window.languageIndex() != index) {
      writeLine(errors_, "zendrik-setup: the language \"" + arguments_.language + "\" cannot be chosen");
      return false;
    }
  }
  if (!arguments_.installDir.empty()) {
    if (auto* edit = window.findControl<kit::Edit>("install_file_path_edit")) {
      edit->setText(absoluteFolder(arguments_.installDir));
    }
  }
  return true;
}

int UnattendedInstall::run() {
  host_->post([this] { startInstall(); });
  timer_ = host_->startTimer(kTickMs, [this] { tick(); });
  const int code = host_->run();
  host_->stopTimer(timer_);
  writeResult(code);
  return code;
}

void UnattendedInstall::startInstall() {
  LOG(INFO) << " [Unattended]: install into " << window_->GetInstallDir();
  window_->StartInstall();
  started_ = true;
  tick();
}

void UnattendedInstall::tick() {
  if (!started_) return;
  const bool running = window_->installRunning();
  if (running && !announced_) {
    announced_ = true;
    const CConfigure* configuration = window_->configuration();
    const std::string product =
        configuration != nullptr ? configuration->softwareName() + " " + configuration->softwareVersion() : "";
    // StartInstall has written the prepared folder into the path field.
    writeLine(terminal_, "installing " + product + " into " + window_->GetInstallDir());
  }
  // What the thread posted before it returned (the last percent) is shown
  // before the run ends.
  if (!running) host_->runPending();
  if (const auto* bar = window_->findControl<kit::Progress>("install_progress"); bar != nullptr && announced_) {
    progress_.show(bar->value());
  }
  if (running) return;

  std::optional<UnattendedExit> boxFailure;
  {
    std::lock_guard lock(mutex_);
    boxFailure = boxFailure_;
  }
  // A box of its own decides (a host check refused, or the address trial's
  // box ended the run before the installation told its failure); else the
  // installation's outcome does; a run whose installation never started
  // could not start.
  UnattendedExit code = UnattendedExit::notStarted;
  if (boxFailure) {
    code = *boxFailure;
  } else if (const std::optional<InstallOutcome> outcome = window_->installOutcome()) {
    code = unattendedExitOf(*outcome);
  }
  host_->quit(static_cast<int>(code));
}

void UnattendedInstall::writeResult(int code) {
  progress_.finish();
  const auto exit = static_cast<UnattendedExit>(code);
  if (exit == UnattendedExit::installed) {
    writeLine(terminal_, "installed into " + window_->GetInstallDir());
    return;
  }
  std::string boxText;
  std::string downloadDetail;
  {
    std::lock_guard lock(mutex_);
    boxText = boxText_;
    downloadDetail = downloadDetail_;
  }
  writeLine(errors_,
            "zendrik-setup: " + std::string(unattendedExitMeaning(exit)) + " (exit code " + std::to_string(code) + ")");
  // The server's own answer says more than the box's guess at the network.
  if (!downloadDetail.empty()) {
    writeLine(errors_, "zendrik-setup: " + downloadDetail);
  } else if (!boxText.empty()) {
    writeLine(errors_, "zendrik-setup: the installer says: " + boxText);
  }
  // Behind a proxy, a refusal of the proxy looks like a server that cannot
  // be reached: say which proxy the requests went through.
  const bool network = exit == UnattendedExit::noDownload || exit == UnattendedExit::networkLost ||
                       exit == UnattendedExit::downloadStalled;
  const CConfigure* configuration = window_->configuration();
  if (network && configuration != nullptr) {
    const std::string proxy = net::proxyInUse(configuration->downloadUrl());
    if (!proxy.empty()) {
      writeLine(errors_, "zendrik-setup: the download went through the proxy " + net::proxyForDisplay(proxy) +
                             " (see http_proxy, https_proxy and no_proxy)");
    }
  }
}

void UnattendedInstall::installFailing(InstallOutcome outcome) {
  std::lock_guard lock(mutex_);
  failing_ = outcome;
}

void UnattendedInstall::messageBoxRaised(ui::MessageKind kind, const std::string& detail) {
  std::lock_guard lock(mutex_);
  // The failure of the installation that raises this box, if it is one; a
  // box of its own (a host check's, the address trial's) has none.
  const std::optional<InstallOutcome> failing = std::exchange(failing_, std::nullopt);
  const OutcomeReport* told = failing ? outcomeReport(*failing) : nullptr;
  const std::string label = told != nullptr && std::string_view(told->action) == report::events::kDownloaderFailed
                                ? std::string(told->label)
                                : std::string();
  LOG(INFO) << " [Unattended]: message box " << static_cast<int>(kind) << " " << label;
  boxAfterTheEnd_ = endingBoxRaised_;
  if (boxAfterTheEnd_) return;
  const bool download = kind == ui::MessageKind::downloadInterrupted || kind == ui::MessageKind::noDownloadAddress ||
                        kind == ui::MessageKind::serverFileUnusable;
  downloadDetail_ = download ? detail : std::string();
  // The installation's own failure is told by the outcome it returns.
  if (failing) {
    boxFailure_.reset();
  } else if (const auto code = exitForMessageBox(kind)) {
    boxFailure_ = code;
  }
  endingBoxRaised_ = ui::answerAction(kind, ui::MessageButton::close) == ui::MessageAction::endProcess;
}

void UnattendedInstall::closeBox(kit::WindowCore& box) {
  std::string text;
  for (const char* name : {"msg_describe", "msg_question"}) {
    const kit::Control* control = box.findControl(name);
    if (control == nullptr || control->text().empty()) continue;
    if (!text.empty()) text += ' ';
    text += kit::parseMarkup(control->text()).plain;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  {
    std::lock_guard lock(mutex_);
    if (!boxAfterTheEnd_) boxText_ = text;
  }
  // As a window manager closes it: none of the box's answers is taken.
  if (auto* window = dynamic_cast<kit::HeadlessWindow*>(box.hostWindow())) {
    window->requestSysCommand(kit::SysCommand::close);
  }
}

} // namespace zk::installer
