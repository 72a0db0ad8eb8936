#include "installer/install_ui_mainwnd.h"

#include <easylogging++.h>
#include <thread>

#include "installer/configure.h"
#include "installer/install_flow.h"
#include "installer/install_paths.h"
#include "installer/uninstall_values.h"
#include "installer/work_folder.h"
#include "kit/button.h"
#include "kit/combo.h"
#include "kit/edit.h"
#include "kit/label.h"
#include "kit/option.h"
#include "kit/progress.h"
#include "kit/tab_layout.h"
#include "platform/disk_space.h"
#include "platform/special_folders.h"
#include "report/event_sink.h"
#include "report/event_vocabulary.h"
#include "report/log_setup.h"
#include "report/user_log.h"
#include "ui/alient_wnd.h"
#include "ui/connecting_wnd.h"
#include "ui/main_window_messages.h"
#include "ui/message_box_wnd.h"
#include "ui/slide_show.h"

namespace zk::installer {

// Off the main thread the call returns before fn has run, so fn must capture copies of the
// caller's locals, not references. Callers that need an answer use kit::runOnMainAndWait instead.
template <class F> void InstallUIMainWnd::onMain(F fn) {
  if (host().isMainThread()) {
    fn();
  } else {
    host().post(std::move(fn));
  }
}

InstallUIMainWnd::InstallUIMainWnd() {
  bindNotify("itemselect", [this](kit::Notification& n) { OnLanguageSelect(n); });
  bindNotify("selectchanged", [this](kit::Notification& n) { onSelectChanged(n); });
  bindNotify("headerclick", [this](kit::Notification& n) { onHeaderClick(n); });
}

// The engine's sink is cleared only while it still points at this window, so a sink that something
// else has set since then stays in place.
InstallUIMainWnd::~InstallUIMainWnd() {
  if (engine::progressSink.load() == this) engine::progressSink = nullptr;
}

std::string InstallUIMainWnd::labelText(std::string_view name) const {
  const kit::Control* control = findControl(name);
  return control != nullptr ? control->text() : std::string();
}

// Capturing the view without copying its text is sound because the call waits, which keeps the
// caller's string alive until the lambda has run.
std::string InstallUIMainWnd::controlText(std::string_view name) {
  return kit::runOnMainAndWait(host(), [this, name] { return labelText(name); });
}

void InstallUIMainWnd::setText(kit::Control* control, const std::string& text) {
  if (control != nullptr) control->setText(text);
}

void InstallUIMainWnd::postEvent(const char* category, const char* action, const std::string& label) {
  report::eventSink().postEvent(category, action, label);
}

// Reads the site id from a label, so the skin's controls must exist by now. The parts are made
// before the load, which then fills the same configuration object in place.
void InstallUIMainWnd::loadConfiguration() {
  const int siteId = CConfigure::labelInt(labelText("Site_id"));
  configuration_ = std::make_unique<CConfigure>(kDownloaderId, kLanguageId, siteId);
  workFolder_ = std::make_unique<CWorkFolder>(*configuration_);
  makeInstallParts();
  // A missing control gives nullopt and an empty one gives an empty string; labelText would return
  // an empty string for both.
  const CConfigure::LabelLookup labels = [this](std::string_view name) -> std::optional<std::string> {
    if (const kit::Control* control = findControl(name)) return control->text();
    return std::nullopt;
  };
  if (connecting_ == nullptr) {
    configuration_->load(labels);
    return;
  }
  // The server attempts may take a minute when the service accepts but does
  // not answer: the connecting window stays up and answers meanwhile.
  CConfigure& configuration = *configuration_;
  // Only the server attempts go into the wait. The fallback reads the window's controls through
  // labels, so it runs here, after waitFor has returned.
  connecting_->waitFor([&configuration] { configuration.loadFromServer(); });
  if (!configuration_->isLoaded()) configuration_->loadFromFile(labels);
}

// The order follows the dependencies: SourceSelection takes the uninstall values and InstallFlow
// takes the source selection, so each must exist before the part that uses it.
void InstallUIMainWnd::makeInstallParts() {
  uninstallValues_ = std::make_unique<UninstallValues>(*configuration_);
  hostChecks_ = std::make_unique<HostChecks>(*this, *configuration_, *workFolder_);
  // Hands over a source that was set before the parts existed.
  hostChecks_->setFreeSpaceSource(freeSpaceSource_);
  sourceSelection_ = std::make_unique<SourceSelection>(*this, *configuration_, *workFolder_, *uninstallValues_);
  installFlow_ = std::make_unique<InstallFlow>(*this, *configuration_, *workFolder_, *sourceSelection_);
}

// The order matters: the controls are bound before anything writes to them, and the configuration
// and work folder are dereferenced without a test after loadConfiguration has made them.
void InstallUIMainWnd::InitWindow() {
  core().setDisabledTextColor(0xFFFFFFFF);
  controls_.bind(*this);
  loadConfiguration();

  setText(controls_.pathEdit, platform::programFilesFolder() + "/Zendrik");

  // A configuration that did not load does not stop the window: the install subfolder stays empty
  // and the log keeps its present setup.
  const bool loaded = configuration_->configState() == CConfigure::CONFIG_LOADED;
  if (loaded) {
    std::string folder, name, url;
    if (workFolder_->prepareTempFolder(folder, name, url)) {
      installSubfolder_ = configuration_->softwareName();
      report::configureInstallerLog(workFolder_->diagnosticLogPath());
    }
  }
  // Must be set before the first StartSlideShow, which passes the period to the slide show once,
  // when it makes it.
  slidePeriod_ = workFolder_->isInnoSetup() ? 7000 : 3000;

  LOG(INFO) << " Request For Product Config -- "
            << "[Downloader Id]: " << configuration_->downloaderId() << " [Site Id]: " << configuration_->siteId()
            << " [Language Id]: " << configuration_->languageId();
  configuration_->printContent();

  report::CUserLog::instance().setSiteInfo(configuration_->siteId(), configuration_->softwareName());
  setIcon("skin\\logo.png");
  // From here on the engine finds this window as its progress sink; the destructor takes the
  // pointer back.
  engine::progressSink = this;
  DetectLanguage();
}

void InstallUIMainWnd::notify(kit::Notification& notification) {
  if (notification.type == "link") handleLink(notification);
  WindowImplBase::notify(notification);
}

// Without the tab control the panel is asked with tab -1. The name "install_setting" is also
// handled in onClick, where a click goes to settingsClicked instead of settingsLinkClicked.
void InstallUIMainWnd::handleLink(kit::Notification& notification) {
  const int tab = controls_.panelTabs != nullptr ? controls_.panelTabs->currentSelection() : -1;
  if (notification.senderName == "license_link") {
    applyPanelAction(panel_.licenceLinkClicked(tab));
  } else if (notification.senderName == "install_setting") {
    applyPanelAction(panel_.settingsLinkClicked(tab));
  }
}

void InstallUIMainWnd::applyPanelAction(const SettingPanel::Action& action) {
  if (action.postSettingEvent) postEvent(report::events::kInfo00, report::events::kDownloadSetting);
  if (action.selectTab >= 0 && controls_.panelTabs != nullptr) controls_.panelTabs->selectItem(action.selectTab);
  if (action.show >= 0) ShowSettingPanel(action.show == 1);
  if (action.selectTabAfter >= 0 && controls_.panelTabs != nullptr) {
    controls_.panelTabs->selectItem(action.selectTabAfter);
  }
}

void InstallUIMainWnd::onClick(kit::Notification& notification) {
  const std::string& name = notification.senderName;
  if (name == "closebtn") {
    OnCloseClick();
  } else if (name == "minbtn") {
    postEvent(report::events::kInfo, report::events::kClickHide);
    sendSysCommand(kit::SysCommand::minimize);
  } else if (name == "install_minbtn") {
    sendSysCommand(kit::SysCommand::minimize);
  } else if (name == "install_btn") {
    postEvent(report::events::kInfo00, report::events::kClickInstall);
    StartInstall();
  } else if (name == "browser_btn") {
    postEvent(report::events::kInfo, report::events::kClickBrowse);
    BrowseInstallPath();
  } else if (name == "license_checkbox") {
    // The box still shows its state from before the click.
    const bool wasChecked = controls_.licenceCheck != nullptr && controls_.licenceCheck->isChecked();
    postEvent(wasChecked ? report::events::kInfo00 : report::events::kInfo,
              wasChecked ? report::events::kDisagreeTerms : report::events::kAgreeProxy);
    if (controls_.installButton != nullptr) controls_.installButton->setEnabled(!wasChecked);
  } else if (name == "agree_improvement_checkbox") {
    // A user who clears the box has declined: no analytics hit leaves the
    // machine until the box is ticked again.
    const auto* box = dynamic_cast<const kit::CheckBox*>(notification.sender);
    const bool wasChecked = box != nullptr && box->isChecked();
    report::CUserLog::instance().setSendingAllowed(!wasChecked);
  } else if (name == "start_app") {
    postEvent(report::events::kInfo00, report::events::kStart);
    StartProduct();
  } else if (name == "install_setting") {
    const int tab = controls_.panelTabs != nullptr ? controls_.panelTabs->currentSelection() : -1;
    applyPanelAction(panel_.settingsClicked(tab));
  }
}

// The messages handled here still go on to the base class afterwards.
bool InstallUIMainWnd::handleMessage(const kit::WindowMessage& message) {
  switch (message.id) {
  case ui::WM_SHOW_SETTING_LINKS:
    if (controls_.licenceLink != nullptr) controls_.licenceLink->setVisible(true);
    if (controls_.settingButton != nullptr) controls_.settingButton->setVisible(true);
    break;
  case ui::WM_INSTALL_ENDED:
    showWindow(true, true);
    resizeClient(kWidth, kCollapsedHeight);
    centerWindow();
    break;
  case ui::WM_CLEAR_DOWNLOAD:
    // The work folder is null until loadConfiguration has run.
    if (workFolder_) workFolder_->clearAppData();
    break;
  default: break;
  }
  return WindowImplBase::handleMessage(message);
}

bool InstallUIMainWnd::onSysCommand(kit::SysCommand command) {
  if (command == kit::SysCommand::close) {
    // Alt+F4 and the window manager's close do what the close button does:
    // ask before an installation is given up, quit on the finish page.
    OnCloseClick();
    // Reports the command as handled, so the base class does not get the close as well.
    return true;
  }
  return WindowImplBase::onSysCommand(command);
}

void InstallUIMainWnd::onTimer(unsigned id) {
  if (id == SLIDE_TIMER && slideShow_ != nullptr) slideShow_->onSlideTimer();
  WindowImplBase::onTimer(id);
}

void InstallUIMainWnd::OnCloseClick() {
  if (closeKind_ == 1) {
    postEvent(report::events::kInfo, report::events::kCloseInstallComplete);
    host().quit(kExitCode);
  } else {
    postEvent(report::events::kInfo, report::events::kCloseDownloadWindow);
    ShowMessageBox(static_cast<ui::MessageKind>(closeKind_.load()));
  }
}

void InstallUIMainWnd::installFailing(InstallOutcome outcome) {
  if (failureObserver_) failureObserver_(outcome);
}

void InstallUIMainWnd::ShowMessageBox(ui::MessageKind kind, const std::string& detail) {
  if (messageBoxObserver_) messageBoxObserver_(kind, detail);
  kit::runOnMainAndWait(host(),
                        [this, kind, &detail] { ui::MessageBoxWnd::show(host(), this, kind, languageIndex_, detail); });
}

void InstallUIMainWnd::ShowDownloadProgress(int64_t done, int64_t total) { ShowProgress(downloadPercent(done, total)); }

// The label is formatted with the full value while the bar takes whole numbers, cut off rather
// than rounded: 42.7 goes to the label as 42.7 and sets the bar to 42.
void InstallUIMainWnd::ShowProgress(float percent) {
  onMain([this, percent] {
    setText(controls_.progressLabel, formatWithDouble(progressTemplate_, static_cast<double>(percent)));
    if (controls_.progress != nullptr) controls_.progress->setValue(static_cast<int>(percent));
  });
}

// The path field may be read only on the main thread, so a call from the flow's thread blocks
// until the main thread has answered.
std::string InstallUIMainWnd::GetInstallDir() {
  return kit::runOnMainAndWait(host(), [this] {
    const std::string field = controls_.pathEdit != nullptr ? controls_.pathEdit->text() : std::string();
    return effectiveInstallDir(field, installSubfolder_);
  });
}

// The slide show is made once and reused, so its controls and period are those of the first call.
void InstallUIMainWnd::StartSlideShow() {
  if (slideShow_ == nullptr) {
    slideShow_ = std::make_unique<ui::SlideShow>(*this, controls_.imagePlay, controls_.slideOptions, SLIDE_TIMER,
                                                 slidePeriod_, kWidth, kSlideHeight);
  }
  slideShow_->start();
}

void InstallUIMainWnd::onSelectChanged(kit::Notification& notification) {
  if (slideShow_ != nullptr) slideShow_->onSelectChanged(notification.sender);
}

// The timer is killed whether or not a slide show was ever made.
void InstallUIMainWnd::StopSlideShow() {
  onMain([this] {
    killTimer(SLIDE_TIMER);
    if (slideShow_ != nullptr) slideShow_->stop();
  });
}

// installFailedText_ is read inside the posted function, so it is touched on the main thread only
// and shows the language chosen by then.
void InstallUIMainWnd::ShowInstallFailed() {
  onMain([this] {
    kit::Control* label = findControl("finish_label");
    setText(label, installFailedText_);
    // The layout hides the label's row, which suits a success; a failure
    // says so in words, not only with a disabled Start.
    if (label != nullptr) {
      label->setVisible(true);
      if (label->parent() != nullptr) label->parent()->setVisible(true);
    }
    if (auto* start = findControl("start_app")) start->setEnabled(false);
  });
}

void InstallUIMainWnd::ShowSettingPanel(bool show) {
  onMain([this, show] { resizeClient(kWidth, show ? kExpandedHeight : kCollapsedHeight); });
}

void InstallUIMainWnd::selectMainTab(int tab) {
  onMain([this, tab] {
    if (controls_.mainTabs != nullptr) controls_.mainTabs->selectItem(tab);
  });
}

// The kind changes before the message is posted, so a close that is handled ahead of the message
// already quits instead of asking.
void InstallUIMainWnd::installEnded() {
  closeKind_ = 1;
  postMessage(ui::WM_INSTALL_ENDED);
}

std::string InstallUIMainWnd::progressTemplate() const { return progressTemplate_; }

int InstallUIMainWnd::BrowseInstallPath() {
  const std::string initial = controls_.pathEdit != nullptr ? controls_.pathEdit->text() : std::string();
  const auto chosen = host().chooseFolder(hostWindow(), initial);
  if (!chosen) return -1;
  UpdateSpaceLabels(*chosen);
  postEvent(report::events::kInfo00, report::events::kDownloadPath);
  setText(controls_.pathEdit, browsedInstallPath(*chosen));
  return 0;
}

bool InstallUIMainWnd::UpdateSpaceLabels(const std::string& folder) {
  const auto bytes = platform::freeDiskBytes(folder);
  if (bytes) {
    // Bytes become units of 1024 to the third power: 53687091200 bytes give 50.0. When the query
    // fails, the earlier figure and its label stay and the function returns false.
    freeSpaceGb_ = static_cast<float>(*bytes) / 1024.0f / 1024.0f / 1024.0f;
    setText(controls_.spaceFree, formatWithDouble(spaceFreeTemplate_, static_cast<double>(freeSpaceGb_)));
  }
  setText(controls_.spaceNeed, formatWithText(spaceNeedTemplate_, labelText("ProductSize")));
  return bytes.has_value();
}

// AppIsRunning answers true when the installation may go on, despite its name. The checks run
// before the thread starts, and each may end the attempt here.
void InstallUIMainWnd::StartInstall() {
  // A failed check has shown its message box and leaves the setting page.
  if (!AppIsRunning()) return;
  if (!prepareInstallFolder()) return;
  stopMakerService();
  resizeClient(kWidth, kCollapsedHeight);
  centerWindow();
  setText(controls_.progressLabel, formatWithDouble(progressTemplate_, 0.0));
  installRunning_ = true; // before the thread runs, for whoever asks next
  // Nothing joins this thread. installRunning_ and installResult_ tell others when and how it
  // ended, and the window object must live as long as it runs.
  std::thread(&InstallUIMainWnd::InstallThreadFunc, this).detach();
  // "backgroud" is the skin package's own spelling of the file name; keep it.
  if (controls_.backgroundLayout != nullptr) controls_.backgroundLayout->setBkImage("skin/backgroud_complete.png");
  StartSlideShow();
}

void InstallUIMainWnd::StartProduct() {
  // The quotes keep a path with spaces together as one program name.
  const std::string command = "\"" + getProductPath() + "\"";
  const std::string version = configuration_ != nullptr ? configuration_->softwareVersion() : std::string();
  showWindow(false);
  // The waiting window starts the product and ends the process; it comes
  // back only when it could not be shown, and then the installer ends here.
  ui::CAlientWnd waiting(command, version);
  waiting.run(host());
  host().quit(kExitCode);
}

// Spaces at both ends of the folder are cut, and other white space is kept: " D:/Apps/Demo " with
// the process name "demo.exe" gives "D:/Apps/Demo/demo.exe". A folder of nothing but spaces leaves
// "/demo.exe".
std::string InstallUIMainWnd::getProductPath() {
  if (configuration_ == nullptr || configuration_->configState() != CConfigure::CONFIG_LOADED) return {};
  const std::string folder = GetInstallDir();
  const size_t first = folder.find_first_not_of(' ');
  const size_t last = folder.find_last_not_of(' ');
  const std::string trimmed = first == std::string::npos ? std::string() : folder.substr(first, last - first + 1);
  return trimmed + "/" + configuration_->processName();
}

// The work of the installation lies in its own parts; these hand over.

bool InstallUIMainWnd::AppIsRunning() { return hostChecks_ == nullptr || hostChecks_->AppIsRunning(); }

// The field and the pages change only after the folder is ready, so a refusal leaves the user on
// the setting page with the path as typed.
bool InstallUIMainWnd::prepareInstallFolder() {
  const std::optional<std::string> folder = hostChecks_->prepareInstallFolder();
  if (!folder) return false;
  setText(controls_.pathEdit, *folder);
  if (controls_.mainTabs != nullptr) controls_.mainTabs->selectItem(1);
  if (controls_.pageTabs != nullptr) controls_.pageTabs->selectItem(1);
  return true;
}

bool InstallUIMainWnd::hasPendingFileRename(const std::string& folder) {
  return HostChecks::hasPendingFileRename(folder);
}

bool InstallUIMainWnd::checkDiskSpace() { return hostChecks_->checkDiskSpace(); }

void InstallUIMainWnd::stopMakerService() {
  if (hostChecks_ != nullptr) hostChecks_->stopMakerService();
}

// Works before and after the parts are made: the copy kept here is what makeInstallParts hands on
// later.
void InstallUIMainWnd::setFreeSpaceSource(FreeSpaceSource source) {
  freeSpaceSource_ = std::move(source);
  if (hostChecks_ != nullptr) hostChecks_->setFreeSpaceSource(freeSpaceSource_);
}

// False covers both a failed read and a call made before the configuration's parts exist.
bool InstallUIMainWnd::readUninstallValue(const std::string& name, std::string& out) {
  return uninstallValues_ != nullptr && uninstallValues_->read(name, out);
}

bool InstallUIMainWnd::writeUninstallValue(const std::string& name, const std::string& text) {
  return uninstallValues_ != nullptr && uninstallValues_->write(name, text);
}

int InstallUIMainWnd::InstallThreadFunc(InstallUIMainWnd* window) {
  window->installRunning_ = true;
  window->installFlow_->setWaitForEarlierSetup(window->waitForEarlierSetup_);
  const InstallOutcome outcome = window->installFlow_->run(window->thankYouLanguage_, window->host().package());
  window->installOutcome_ = outcome;
  window->installReturned_ = true;
  window->installRunning_ = false;
  return outcome == InstallOutcome::installed ? 0 : -1;
}

std::string InstallUIMainWnd::getAnnouncedUrl() { return sourceSelection_->getAnnouncedUrl(); }

std::string InstallUIMainWnd::checkRemotePath(std::vector<std::string> candidates) {
  return sourceSelection_->checkRemotePath(std::move(candidates));
}

// The function returns a reference, so the empty answer has to be an object that outlives the
// call, hence the static.
const std::optional<InstallUIMainWnd::KeptTrial>& InstallUIMainWnd::keptTrial() const {
  static const std::optional<KeptTrial> none;
  return sourceSelection_ != nullptr ? sourceSelection_->keptTrial() : none;
}

bool InstallUIMainWnd::isForbidCDN() { return sourceSelection_ != nullptr && sourceSelection_->isForbidCDN(); }

void InstallUIMainWnd::increaseRequestTooMuchTimes() {
  if (sourceSelection_ != nullptr) sourceSelection_->increaseRequestTooMuchTimes();
}

} // namespace zk::installer
