// The installer's main window: binds the named controls of
// "InstallMainWnd.xml" (main_wnd_controls.h), loads the product
// configuration at start (on a display with the connecting window up:
// ui/connecting_wnd.h), reacts to its buttons, keeps the settings panel,
// starts the installation, shows the progress the installation reports,
// switches between the setting page, the running page and the finish page,
// and ends the process. The work of the installation lies in HostChecks,
// SourceSelection and InstallFlow, which see the window as their
// InstallDisplay; the window's methods of the same names hand over to them.
//
// Threads: the window, its notifications, timers and messages run on the
// main thread. The display operations (ShowProgress, ShowDownloadProgress,
// ShowMessageBox, ShowInstallFailed, StopSlideShow, selectMainTab,
// GetInstallDir, WriteInstalledLanguage) may be called from the install
// flow's thread: they are carried out on the main thread in the order they
// were called; ShowMessageBox and GetInstallDir wait for their answer.
// closeKind is atomic for the same reason.
//
// Ownership: the window owns its configuration, work folder, settings panel
// and the parts the installation's work lies in (made with the
// configuration). The object must outlive its window (start-up keeps it
// until exit).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "installer/host_checks.h"
#include "installer/install_display.h"
#include "installer/main_wnd_controls.h"
#include "installer/setting_panel.h"
#include "installer/source_selection.h"
#include "kit/window_impl_base.h"
#include "ui/message_kind.h"

namespace zk::kit {
class Control;
class Option;
} // namespace zk::kit

namespace zk::ui {
class ConnectingWnd;
class SlideShow;
} // namespace zk::ui

namespace zk::installer {

class CConfigure;
class CWorkFolder;
class InstallFlow;
class UninstallValues;

class InstallUIMainWnd : public kit::WindowImplBase, public InstallDisplay {
public:
  static constexpr unsigned SLIDE_TIMER = 2000;
  static constexpr int kDownloaderId = 46;
  static constexpr int kLanguageId = 1033;
  static constexpr int kCollapsedHeight = 360;
  static constexpr int kExpandedHeight = 560;
  static constexpr int kWidth = 650;
  // The slideshow's pictures are kWidth x kSlideHeight.
  static constexpr int kSlideHeight = 300;
  // The finish page's text after a failure when the language has none.
  static constexpr const char* kInstallFailedText = "Install failed, please install again!";

  InstallUIMainWnd();
  ~InstallUIMainWnd() override;

  std::string windowClassName() const override { return "ZENDRIK_UI_Frame"; }
  std::string skinFile() const override { return "InstallMainWnd.xml"; }
  void InitWindow() override;
  void notify(kit::Notification& notification) override;
  void onClick(kit::Notification& notification) override;
  bool handleMessage(const kit::WindowMessage& message) override;
  bool onSysCommand(kit::SysCommand command) override;
  void onTimer(unsigned id) override;
  virtual void onHeaderClick(kit::Notification&) {}
  virtual void OnLanguageSelect(kit::Notification& notification);
  // A dot of the slideshow was selected.
  virtual void onSelectChanged(kit::Notification& notification);

  // Display operations (any thread; see the contract above).
  // detail: what a kind that names something shows (the folder of kind 13).
  void ShowMessageBox(ui::MessageKind kind, const std::string& detail) override;
  void installFailing(InstallOutcome outcome) override;
  void ShowMessageBox(ui::MessageKind kind) { ShowMessageBox(kind, {}); }
  void ShowDownloadProgress(int64_t done, int64_t total) override;
  void ShowProgress(float percent) override;
  std::string GetInstallDir() override;
  void StartSlideShow();
  void StopSlideShow() override;
  void ShowInstallFailed() override;
  void ShowSettingPanel(bool show);
  void selectMainTab(int tab) override;
  int WriteInstalledLanguage() override;

  // Where checkDiskSpace learns the free bytes of a folder (tests replace
  // the file system's answer).
  using FreeSpaceSource = HostChecks::FreeSpaceSource;
  void setFreeSpaceSource(FreeSpaceSource source);

  // Main-thread operations.
  int BrowseInstallPath();
  bool UpdateSpaceLabels(const std::string& folder);
  void OnCloseClick();
  void StartInstall();
  // Hands over to the waiting window, which starts the product and ends
  // the process.
  void StartProduct();
  // The product program's path; empty when the configuration is not loaded.
  std::string getProductPath();
  void DetectLanguage();
  void LoadLanguageTexts();

  // Host checks before the installation (HostChecks; main thread) and the
  // Uninstall-key values (UninstallValues; the flow's thread).
  bool AppIsRunning();
  bool prepareInstallFolder();
  bool hasPendingFileRename(const std::string& folder);
  bool checkDiskSpace();
  void stopMakerService();
  bool readUninstallValue(const std::string& name, std::string& out);
  bool writeUninstallValue(const std::string& name, const std::string& text);

  // The installation itself (InstallFlow), on a thread of its own that
  // StartInstall starts; -1 on the failure outcomes, 0 on success.
  static int InstallThreadFunc(InstallUIMainWnd* window);
  // Choosing the download address (SourceSelection; the flow's thread).
  std::string getAnnouncedUrl();
  std::string checkRemotePath(std::vector<std::string> candidates);
  // The trial files of the address checkRemotePath chose, left in place so
  // that the download carries their bytes over; none when no trial ran.
  // The flow's thread only.
  using KeptTrial = installer::KeptTrial;
  const std::optional<KeptTrial>& keptTrial() const;
  bool isForbidCDN();
  void increaseRequestTooMuchTimes();

  // State other parts read.
  const CConfigure* configuration() const { return configuration_.get(); }
  const CWorkFolder* workFolder() const { return workFolder_.get(); }
  int languageIndex() const { return languageIndex_.load(); }
  int closeKind() const { return closeKind_.load(); }
  // True from the start of the installation thread until it returns.
  bool installRunning() const { return installRunning_.load(); }
  // How the installation thread's flow ended; none until it has returned.
  std::optional<InstallOutcome> installOutcome() const {
    if (!installReturned_.load()) return std::nullopt;
    return installOutcome_.load();
  }
  void setCloseKind(int kind) { closeKind_ = kind; }
  // An index outside 0..7 opens no thank-you page at the end (a run
  // without a user). Set before the installation starts.
  void setThankYouLanguage(int language) { thankYouLanguage_ = language; }
  // A setup program of an earlier run that still runs is waited for instead
  // of being told at once (a run without a user). Set before the
  // installation starts.
  void setWaitForEarlierSetup(bool wait) { waitForEarlierSetup_ = wait; }
  // Learns the kind of every message box just before it shows, on the
  // thread that raises it; a run without a user (the unattended mode) makes
  // its exit code of it. Set before the window is used.
  void setMessageBoxObserver(std::function<void(ui::MessageKind, const std::string&)> observer) {
    messageBoxObserver_ = std::move(observer);
  }
  // Learns how the installation failed before it reports the failure, on
  // the installation's thread. Set before the installation starts.
  void setFailureObserver(std::function<void(InstallOutcome)> observer) { failureObserver_ = std::move(observer); }
  // The connecting window that stays up while the configuration loads
  // (not owned; null: the configuration loads without one). Set before
  // create.
  void setConnectingWindow(ui::ConnectingWnd* connecting) { connecting_ = connecting; }
  unsigned slidePeriod() const { return slidePeriod_; }
  const std::string& installSubfolder() const { return installSubfolder_; }
  int thankYouLanguage() const { return thankYouLanguage_; }
  std::string progressTemplate() const;
  float freeSpaceGb() const { return freeSpaceGb_; }
  const std::vector<kit::Option*>& slideOptions() const { return controls_.slideOptions; }

  // The quit code of the main loop when the window ends it.
  static constexpr int kExitCode = 0;

private:
  void loadConfiguration();
  // The parts the installation's work lies in, over the configuration and
  // work folder just made.
  void makeInstallParts();
  void applyPanelAction(const SettingPanel::Action& action);
  void handleLink(kit::Notification& notification);
  std::string labelText(std::string_view name) const;
  void setText(kit::Control* control, const std::string& text);
  void postEvent(const char* category, const char* action, const std::string& label = {});
  // labelText read on the main thread, for the flow's thread.
  std::string controlText(std::string_view name) override;
  // Closing now quits; the main thread resizes the window when the posted
  // message arrives.
  void installEnded() override;
  // Runs fn on the main thread (at once when called there).
  template <class F> void onMain(F fn);

  std::unique_ptr<CConfigure> configuration_;
  std::unique_ptr<CWorkFolder> workFolder_;
  SettingPanel panel_;
  std::atomic<int> languageIndex_{0};
  std::atomic<int> closeKind_{2};
  std::atomic<bool> installRunning_{false};
  std::atomic<InstallOutcome> installOutcome_{InstallOutcome::installed}; // stored before installReturned_
  std::atomic<bool> installReturned_{false};
  unsigned slidePeriod_ = 3000;
  std::string installSubfolder_;
  int thankYouLanguage_ = 0;
  bool waitForEarlierSetup_ = false; // set before the installation thread starts
  std::string progressTemplate_;     // main thread
  std::string spaceNeedTemplate_;
  std::string spaceFreeTemplate_;
  std::string installFailedText_{kInstallFailedText}; // main thread
  float freeSpaceGb_ = 0.0f;
  FreeSpaceSource freeSpaceSource_; // main thread; empty: the file system's; handed to hostChecks_
  std::function<void(ui::MessageKind, const std::string&)> messageBoxObserver_; // set before use, then only read
  std::function<void(InstallOutcome)> failureObserver_;                         // set before use, then only read
  ui::ConnectingWnd* connecting_ = nullptr;                                     // set before create

  MainWndControls controls_;
  // Made with the configuration (loadConfiguration); null before.
  std::unique_ptr<UninstallValues> uninstallValues_;
  std::unique_ptr<HostChecks> hostChecks_;
  std::unique_ptr<SourceSelection> sourceSelection_;
  std::unique_ptr<InstallFlow> installFlow_;
  std::unique_ptr<ui::SlideShow> slideShow_; // made by the first StartSlideShow
};

} // namespace zk::installer
