// The installer's main window: binds the named controls of
// "InstallMainWnd.xml", loads the product configuration at start, reacts to
// its buttons, keeps the settings panel, starts the installation, shows the
// progress the installation reports, switches between the setting page, the
// running page and the finish page, and ends the process.
//
// Threads: the window, its notifications, timers and messages run on the
// main thread. The display operations (ShowProgress, ShowDownloadProgress,
// ShowMessageBox, ShowInstallFailed, StopSlideShow, selectMainTab,
// GetInstallDir, WriteInstalledLanguage) may be called from the install
// flow's thread: they are carried out on the main thread in the order they
// were called; ShowMessageBox and GetInstallDir wait for their answer.
// closeKind is atomic for the same reason.
//
// Ownership: the window owns its configuration, work folder and settings
// panel. The object must outlive its window (start-up keeps it until exit).
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "Common/setting_panel.h"
#include "kit/window_impl_base.h"
#include "progress_sink.h"
#include "ui/message_kind.h"

class CConfigure;
class CWorkFolder;

namespace zk::kit {
class Button;
class CheckBox;
class Combo;
class Control;
class Edit;
class Label;
class Option;
class Progress;
class TabLayout;
class Text;
} // namespace zk::kit

namespace zk::installer {

class InstallUIMainWnd : public kit::WindowImplBase, public DownloadProgressDisplay {
public:
  static constexpr unsigned SLIDE_TIMER = 2000;
  static constexpr int kDownloaderId = 46;
  static constexpr int kLanguageId = 1033;
  static constexpr int kCollapsedHeight = 360;
  static constexpr int kExpandedHeight = 560;
  static constexpr int kWidth = 650;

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
  virtual void onSelectChanged(kit::Notification&) {}

  // Display operations (any thread; see the contract above).
  void ShowMessageBox(ui::MessageKind kind);
  void ShowDownloadProgress(int64_t done, int64_t total) override;
  void ShowProgress(float percent);
  std::string GetInstallDir();
  void StopSlideShow();
  void ShowInstallFailed();
  void ShowSettingPanel(bool show);
  void selectMainTab(int tab);
  int WriteInstalledLanguage();

  // Main-thread operations.
  int BrowseInstallPath();
  bool UpdateSpaceLabels(const std::string& folder);
  void OnCloseClick();
  void StartInstall();
  void StartProduct();
  void DetectLanguage();
  void LoadLanguageTexts();

  // State other parts read.
  const CConfigure* configuration() const { return configuration_.get(); }
  const CWorkFolder* workFolder() const { return workFolder_.get(); }
  int languageIndex() const { return languageIndex_.load(); }
  int closeKind() const { return closeKind_.load(); }
  void setCloseKind(int kind) { closeKind_ = kind; }
  unsigned slidePeriod() const { return slidePeriod_; }
  const std::string& installSubfolder() const { return installSubfolder_; }
  int thankYouLanguage() const { return thankYouLanguage_; }
  std::string progressTemplate() const;
  float freeSpaceGb() const { return freeSpaceGb_; }
  const std::vector<kit::Option*>& slideOptions() const { return slideOptions_; }

  // The quit code of the main loop when the window ends it.
  static constexpr int kExitCode = 0;

private:
  void bindControls();
  void loadConfiguration();
  void applyPanelAction(const SettingPanel::Action& action);
  void handleLink(kit::Notification& notification);
  std::string labelText(std::string_view name) const;
  void setText(kit::Control* control, const std::string& text);
  void postEvent(const char* category, const char* action);
  // Runs fn on the main thread (at once when called there).
  template <class F> void onMain(F fn);

  std::unique_ptr<CConfigure> configuration_;
  std::unique_ptr<CWorkFolder> workFolder_;
  SettingPanel panel_;
  std::atomic<int> languageIndex_{0};
  std::atomic<int> closeKind_{2};
  unsigned slidePeriod_ = 3000;
  std::string installSubfolder_;
  int thankYouLanguage_ = 0;
  std::string progressTemplate_; // main thread
  std::string spaceNeedTemplate_;
  std::string spaceFreeTemplate_;
  float freeSpaceGb_ = 0.0f;

  kit::Button* closeButton_ = nullptr;
  kit::Button* minButton_ = nullptr;
  kit::TabLayout* mainTabs_ = nullptr;
  kit::Edit* pathEdit_ = nullptr;
  kit::Progress* progress_ = nullptr;
  kit::Label* progressLabel_ = nullptr;
  kit::Label* spaceNeed_ = nullptr;
  kit::Label* spaceFree_ = nullptr;
  kit::Button* settingButton_ = nullptr;
  kit::Text* licenceLink_ = nullptr;
  kit::CheckBox* licenceCheck_ = nullptr;
  kit::TabLayout* panelTabs_ = nullptr;
  kit::TabLayout* pageTabs_ = nullptr;
  kit::Button* installButton_ = nullptr;
  kit::Text* licenceText_ = nullptr;
  kit::Control* licenceTextLayout_ = nullptr;
  kit::Combo* languageList_ = nullptr;
  kit::Control* imagePlay_ = nullptr;
  kit::Control* backgroundLayout_ = nullptr;
  std::vector<kit::Option*> slideOptions_;
};

} // namespace zk::installer
