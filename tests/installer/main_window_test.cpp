// The main window on the headless host with the embedded skin package: the
// configuration from the package block (the services are unreachable), the
// pages and sizes, the licence box, the panel, close, progress and language.
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>

#include "closed_services.h"
#include "installer/configure.h"
#include "installer/install_ui_mainwnd.h"
#include "installer/work_folder.h"
#include "kit/button.h"
#include "kit/edit.h"
#include "kit/embedded_package.h"
#include "kit/headless_host.h"
#include "kit/headless_window.h"
#include "kit/label.h"
#include "kit/progress.h"
#include "kit/tab_layout.h"
#include "language/language_file.h"
#include "platform/file_system.h"
#include "report/event_sink.h"
#include "report/user_log.h"
#include "support/scoped_seam.h"
#include "support/temp_dir.h"
#include "ui/main_window_messages.h"

namespace {

using zk::installer::InstallUIMainWnd;

// Collects the analytics events as "category/action/label" strings. The mutex lets one thread post
// while another takes.
class Events final : public zk::report::EventSink {
public:
  void postEvent(const std::string& category, const std::string& action, const std::string& label) override {
    std::lock_guard lock(mutex_);
    log_.push_back(category + "/" + action + "/" + label);
  }
  std::vector<std::string> take() {
    std::lock_guard lock(mutex_);
    // Hands over the log and leaves it empty, so a take reports just the events since the previous
    // one. Tests call it early to drop events they do not compare.
    return std::exchange(log_, {});
  }

private:
  std::mutex mutex_;
  std::vector<std::string> log_;
};

class MainWindowTest : public ::testing::Test {
protected:
  // Brings the window to its settled starting state. The services and the locale are set before
  // the window is created, because creation already posts the country and language events.
  void SetUp() override {
    // SetUp runs on the fully built fixture, so locale() reaches the override of a derived
    // fixture, which a call from the base constructor would not.
    zk::installertest::useClosedServices(dir.path(), locale());
    // The sender exists before the window, so the window's events reach the
    // recorder installed after it.
    zk::report::CUserLog::instance();
    eventsInstalled.emplace(events);
    host.setPackage(&zk::kit::embeddedSkinPackage());
    ASSERT_TRUE(window.create(host, nullptr, {"Zendrik Setup"}));
    // Creation leaves messages posted to the window; running them here means a test body starts
    // with nothing pending.
    host.runPending();
  }
  virtual std::string locale() const { return "C"; }

  // 360 with the panel closed, 560 with it open.
  int height() const { return window.windowRect().height(); }
  template <class T> T* control(const char* name) { return window.findControl<T>(name); }

  // Members are destroyed in reverse order, so the order here matters: the sink is put back while
  // events still exists, and the window goes before the host it was created on.
  zk::test::TempDir dir;
  Events events;
  zk::kit::HeadlessHost host;
  InstallUIMainWnd window;
  std::optional<zk::test::ScopedEventSink> eventsInstalled; // put back before the window goes
};

TEST_F(MainWindowTest, StartsCollapsedWithThePackageConfiguration) {
  ASSERT_NE(window.configuration(), nullptr);
  EXPECT_EQ(window.configuration()->configState(), zk::installer::CConfigure::CONFIG_LOADED);
  EXPECT_EQ(window.configuration()->configSource(), zk::installer::CConfigure::SOURCE_PACKAGE);
  EXPECT_EQ(window.installSubfolder(), "Zendrik Lumivo");
  EXPECT_EQ(window.slidePeriod(), 7000u); // software id 301 is an Inno Setup product
  EXPECT_EQ(height(), 360);
  EXPECT_EQ(control<zk::kit::Edit>("install_file_path_edit")->text(), dir.file("programs") + "/Zendrik");
  // The edit holds just the parent folder; GetInstallDir adds the subfolder, so "/Zendrik" becomes
  // "/Zendrik/Zendrik Lumivo".
  EXPECT_EQ(window.GetInstallDir(), dir.file("programs") + "/Zendrik/Zendrik Lumivo");
  EXPECT_EQ(control<zk::kit::Button>("install_btn")->text(), "Install");
  // The links come back once the posted message is handled.
  EXPECT_TRUE(control<zk::kit::Button>("install_setting")->isVisible());
  EXPECT_EQ(events.take(), (std::vector<std::string>{"DownloaderInfo00/Country/America",
                                                     "DownloaderInfo00/LanguageSetting/ChangeLanguageToEnglish"}));
  // The diagnostic log lives in the work folder.
  EXPECT_TRUE(zk::platform::fileExists(window.workFolder()->diagnosticLogPath()));
}

TEST_F(MainWindowTest, LicenceBoxDisablesAndEnablesInstall) {
  events.take();
  auto* install = control<zk::kit::Button>("install_btn");
  // The box starts ticked, so the first click withdraws the agreement and the second gives it
  // again. The two events carry different categories.
  window.core().click("license_checkbox");
  EXPECT_FALSE(install->isEnabled());
  window.core().click("license_checkbox");
  EXPECT_TRUE(install->isEnabled());
  EXPECT_EQ(events.take(),
            (std::vector<std::string>{"DownloaderInfo00/DisagreeTermsService/", "DownloaderInfo/AgreeProxy/"}));
}

// Tab 1 holds the settings and tab 0 the licence. An opener whose tab is already showing closes
// the panel; the other opener just switches the tab, so settings, licence, licence gives heights
// 560, 560, 360.
TEST_F(MainWindowTest, PanelOpensAndClosesByItsTwoOpeners) {
  auto* panel = control<zk::kit::TabLayout>("set_layout");
  window.core().click("install_setting");
  host.runPending();
  EXPECT_EQ(height(), 560);
  EXPECT_EQ(panel->currentSelection(), 1);
  window.core().clickLink("license_link", 0);
  host.runPending();
  EXPECT_EQ(height(), 560);
  EXPECT_EQ(panel->currentSelection(), 0);
  window.core().clickLink("license_link", 0);
  host.runPending();
  EXPECT_EQ(height(), 360);
  // The panel is closed again here, so these two clicks check the settings button alone as opener
  // and closer.
  window.core().click("install_setting");
  host.runPending();
  window.core().click("install_setting");
  host.runPending();
  EXPECT_EQ(height(), 360);
}

// A close asks while the installation can still be given up, and quits
// (exit code 0) on the finish page.
void closeAsksBeforeTheEndAndQuitsAfterIt(zk::kit::HeadlessHost& host, InstallUIMainWnd& window, Events& events,
                                          const std::function<void()>& close) {
  events.take();
  int boxes = 0;
  // Answers the question with No and counts it. The driver has to be in place before close() runs,
  // since the box is modal and waits for an answer.
  host.setModalDriver([&](zk::kit::WindowCore& box) {
    ++boxes;
    box.click("btn_no");
  });
  close();
  host.runPending();
  EXPECT_EQ(boxes, 1);
  EXPECT_FALSE(host.quitRequested());

  // From here a close counts as one on the finish page, so the same action now ends the program.
  window.setCloseKind(1);
  close();
  host.runPending();
  EXPECT_TRUE(host.quitRequested());
  EXPECT_EQ(host.exitCode(), 0);
  // The log was emptied at the start, so this list covers both closes in order.
  EXPECT_EQ(events.take(), (std::vector<std::string>{"DownloaderInfo/CloseDownloadWindow/",
                                                     "DownloaderInfo/CloseInstallCompleteWindow/"}));
}

TEST_F(MainWindowTest, CloseAsksBeforeTheEndAndQuitsAfterIt) {
  closeAsksBeforeTheEndAndQuitsAfterIt(host, window, events, [this] { window.core().click("closebtn"); });
}

// Alt+F4 and the window manager's close act as the close button.
TEST_F(MainWindowTest, TheWindowManagersCloseActsAsTheCloseButton) {
  closeAsksBeforeTheEndAndQuitsAfterIt(host, window, events, [this] {
    // The cast holds because the window was created on a HeadlessHost; the request enters through
    // the host's window and not through a control.
    static_cast<zk::kit::HeadlessWindow*>(window.hostWindow())->requestSysCommand(zk::kit::SysCommand::close);
  });
}

TEST_F(MainWindowTest, DownloadProgressShowsTenToNinety) {
  window.ShowDownloadProgress(50, 100);
  host.runPending();
  EXPECT_EQ(control<zk::kit::Progress>("install_progress")->value(), 50);
  EXPECT_NE(control<zk::kit::Label>("install_label")->text().find("50%"), std::string::npos)
      << control<zk::kit::Label>("install_label")->text();
  // A total of 0 gives no ratio to compute, and the bar must then stand at 0.
  window.ShowDownloadProgress(0, 0);
  host.runPending();
  EXPECT_EQ(control<zk::kit::Progress>("install_progress")->value(), 0);
}

TEST_F(MainWindowTest, PickingGermanLoadsItsTexts) {
  window.core().click("install_setting"); // the list is in the settings panel
  host.runPending();
  // Drops the startup events and those of opening the panel, leaving just what the choice posts.
  events.take();
  ASSERT_TRUE(window.core().chooseItem("language_combox", 4));
  host.runPending();
  EXPECT_EQ(window.languageIndex(), 4);
  EXPECT_EQ(control<zk::kit::Control>("license_text_layout")->fixedHeight(), 1210);
  // Compares against the English text only, so a reworded translation does not break the test.
  EXPECT_NE(control<zk::kit::Button>("install_btn")->text(), "Install");
  EXPECT_EQ(events.take(), (std::vector<std::string>{"DownloaderInfo00/LanguageSetting/ChangeLanguageToGerman"}));
  EXPECT_TRUE(control<zk::kit::Button>("install_setting")->isVisible());
}

// The failure's finish text comes from the chosen language's file, never
// English for the others (the Chinese file has its own too, though its list
// item is hidden).
TEST_F(MainWindowTest, TheFailedFinishPageSpeaksTheChosenLanguage) {
  window.core().click("install_setting");
  host.runPending();
  // The same number selects the language file in the package and the item in the list, which is
  // why one loop variable serves both.
  for (int language = 0; language < 8; ++language) {
    SCOPED_TRACE(language);
    zk::language::LanguageFile file;
    ASSERT_EQ(zk::language::readLanguageFile(zk::kit::embeddedSkinPackage(), language, file),
              zk::language::LanguageFileResult::ok);
    ASSERT_TRUE(file.installPage);
    std::string expected;
    for (const auto& label : *file.installPage) {
      if (label.name == "install_failed") expected = label.text;
    }
    // Without this, a missing label would leave expected empty, and an empty finish label would
    // then pass the last comparison.
    ASSERT_FALSE(expected.empty());
    // Must be true for language 0 and false for the rest, which catches a file that still carries
    // the English sentence.
    EXPECT_EQ(expected == "Install failed, please install again!", language == 0);
    if (language == 2) continue; // not in the list: the user cannot pick it

    ASSERT_TRUE(window.core().chooseItem("language_combox", language));
    host.runPending();
    ASSERT_EQ(window.languageIndex(), language);
    window.ShowInstallFailed();
    host.runPending();
    EXPECT_EQ(control<zk::kit::Control>("finish_label")->text(), expected);
  }
}

TEST_F(MainWindowTest, DecliningTheImprovementPlanStopsAnalytics) {
  // The sender is one instance for the whole process; the second click also leaves sending allowed
  // for the tests that follow.
  auto& sender = zk::report::CUserLog::instance();
  window.core().click("install_setting");
  host.runPending();
  ASSERT_TRUE(window.core().click("agree_improvement_checkbox"));
  EXPECT_FALSE(sender.sendingAllowed());
  ASSERT_TRUE(window.core().click("agree_improvement_checkbox"));
  EXPECT_TRUE(sender.sendingAllowed());
}

TEST_F(MainWindowTest, ClearDownloadDeletesTheSetupFileAndItsTaskFile) {
  const auto* folder = window.workFolder();
  // Both files must exist first, or their absence at the end would prove nothing.
  ASSERT_TRUE(zk::platform::writeFileAtomically(folder->setupFilePath(), "x"));
  ASSERT_TRUE(zk::platform::writeFileAtomically(folder->taskFilePath(), "y"));
  // Posting only queues the message; the deletion happens in runPending.
  window.postMessage(zk::ui::WM_CLEAR_DOWNLOAD);
  host.runPending();
  EXPECT_FALSE(zk::platform::fileExists(folder->setupFilePath()));
  EXPECT_FALSE(zk::platform::fileExists(folder->taskFilePath()));
}

class GermanMainWindowTest : public MainWindowTest {
  // One locale feeds two results: "de" leads to language 4 and "CH" to the country Switzerland.
  std::string locale() const override { return "de_CH.UTF-8"; }
};

TEST_F(GermanMainWindowTest, DetectsTheLanguageAndLoadsTwice) {
  EXPECT_EQ(window.languageIndex(), 4);
  // The language event appears twice because the German texts are loaded twice during start; a
  // single load would shorten this list.
  EXPECT_EQ(events.take(), (std::vector<std::string>{"DownloaderInfo00/Country/Switzerland",
                                                     "DownloaderInfo00/LanguageSetting/ChangeLanguageToGerman",
                                                     "DownloaderInfo00/LanguageSetting/ChangeLanguageToGerman"}));
}

} // namespace
