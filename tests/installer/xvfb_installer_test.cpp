// The real installer window on a private Xvfb display, driven with xdotool:
// its states (collapsed, settings, licence, the close question) in English
// and German, and the folder chooser behind Browse. Screenshots stay in
// the build folder under tests/installer_artefacts/.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>

#include "support/child_process.h"
#include "support/eventually.h"
#include "support/silent_service.h"
#include "support/temp_dir.h"
#include "support/test_files.h"
#include "support/xvfb_display.h"

namespace {

using zk::test::eventually;

using zk::test::ChildProcess;
using zk::test::readFile;

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

class XvfbInstaller : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    if (!zk::test::XvfbDisplay::available()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    display = std::make_unique<zk::test::XvfbDisplay>();
    std::filesystem::create_directories(artefacts);
  }

  // Starts the installer and waits for the first window whose title
  // matches: the main window unless told otherwise. extra settings come
  // after the defaults and win over them.
  void start(const std::string& locale, const std::vector<std::string>& extra = {},
             const std::string& title = kMainTitle) {
    const std::string closed = "http://127.0.0.1:9";
    std::vector<std::string> environment = {"XDG_RUNTIME_DIR=" + dir.path(),
                                            "TMPDIR=" + dir.path(),
                                            "ZK_REGISTRY_DIR=" + dir.file("registry"),
                                            "ZK_PROGRAM_FILES=" + dir.file("programs"),
                                            "ZK_WEBLOG_URL=" + closed,
                                            "ZK_SERVICE_ADDRESS_URL=" + closed + "/a.txt",
                                            "ZK_ANALYTICS_URL=" + closed + "/collect",
                                            "ZK_GEOLOCATION_URL=" + closed + "/csv",
                                            "LC_ALL=" + locale};
    environment.insert(environment.end(), extra.begin(), extra.end());
    installer =
        std::make_unique<ChildProcess>(display->onDisplay({ZK_SETUP_PATH}, environment), dir.file("installer.out"));
    ASSERT_TRUE(eventually([&] {
      window = display->visibleWindow(title);
      return !window.empty();
    })) << readFile(dir.file("installer.out"));
  }

  Geometry geometry() {
    std::string out;
    display->xdotool({"getwindowgeometry", "--shell", window}, out);
    Geometry g;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      const int value = std::stoi(line.substr(eq + 1));
      const std::string key = line.substr(0, eq);
      if (key == "X") g.x = value;
      if (key == "Y") g.y = value;
      if (key == "WIDTH") g.width = value;
      if (key == "HEIGHT") g.height = value;
    }
    return g;
  }

  // Clicks at a point of the main window (window coordinates).
  void click(int x, int y) {
    const Geometry g = geometry();
    std::string out;
    ASSERT_EQ(
        display->xdotool({"mousemove", "--sync", std::to_string(g.x + x), std::to_string(g.y + y), "click", "1"}, out),
        0)
        << out;
  }

  int visibleWindows(const std::string& name) {
    std::string out;
    display->xdotool({"search", "--onlyvisible", "--name", name}, out);
    return static_cast<int>(std::count(out.begin(), out.end(), '\n'));
  }

  // A window can be mapped at its size a moment before it is first painted:
  // grab again until the picture holds more than an empty screen.
  void screenshot(const std::string& name) {
    const std::string path = artefacts + name + ".png";
    int grabbed = -1;
    EXPECT_TRUE(eventually([&] {
      grabbed = zk::test::runProgram(display->onDisplay({ZK_KITVIEW_PATH, "--grab-screen", path}));
      return grabbed == 0 && zk::test::fileSize(path) > 10000;
    })) << path
        << ": exit " << grabbed << ", " << zk::test::fileSize(path) << " bytes";
  }

  void TearDown() override {
    if (installer) installer->stop(SIGTERM, std::chrono::seconds(10));
  }

  static constexpr const char* kMainTitle = "^Zendrik Setup$";
  static constexpr const char* kConnectingTitle = "^Zendrik Setup: connecting$";

  // Points of the layout, in window coordinates.
  static constexpr int kSettingsX = 575, kSettingsY = 323;
  static constexpr int kLicenceX = 290, kLicenceY = 319;
  static constexpr int kCloseX = 630, kCloseY = 20;
  static constexpr int kBrowseX = 565, kBrowseY = 481;
  static constexpr int kCancelX = 381, kCancelY = 138; // of the connecting window

  const std::string artefacts = "installer_artefacts/";
  zk::test::TempDir dir;
  std::unique_ptr<zk::test::XvfbDisplay> display;
  std::unique_ptr<ChildProcess> installer;
  std::string window;
};

TEST_P(XvfbInstaller, StatesOfTheWindow) {
  const std::string language = GetParam();
  start(language == "en" ? "C.UTF-8" : "de_DE.UTF-8");
  ASSERT_TRUE(eventually([&] { return geometry().height == 360; })) << geometry().height;
  EXPECT_EQ(geometry().width, 650);
  screenshot("collapsed_" + language);

  click(kSettingsX, kSettingsY);
  ASSERT_TRUE(eventually([&] { return geometry().height == 560; }));
  screenshot("settings_" + language);

  click(kLicenceX, kLicenceY);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(geometry().height, 560);
  screenshot("licence_" + language);

  if (language == "en") {
    // Back to the settings tab, then Browse: the folder chooser opens as one
    // more window of the installer.
    click(kSettingsX, kSettingsY);
    std::string before;
    display->xdotool({"search", "--onlyvisible", "--classname", "zendrik-setup"}, before);
    click(kBrowseX, kBrowseY);
    std::string after;
    ASSERT_TRUE(eventually([&] {
      display->xdotool({"search", "--onlyvisible", "--classname", "zendrik-setup"}, after);
      return after.size() > before.size();
    })) << after;
    screenshot("browse_" + language);
  } else {
    // Close before the end asks the question in the window's language.
    click(kCloseX, kCloseY);
    ASSERT_TRUE(eventually([&] { return visibleWindows("MSGUIDemo") >= 1; }));
    screenshot("close_question_" + language);
  }
  // A termination request ends the installer also while a dialog is open.
  const int status = installer->stop(SIGTERM, std::chrono::seconds(10));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

INSTANTIATE_TEST_SUITE_P(Languages, XvfbInstaller, ::testing::Values("en", "de"));

// Against a service that keeps the installer waiting, the connecting window
// is on the screen while the first request still waits for its answer, and
// the main window takes its place once every attempt has given up. The
// clock runs six times as fast, so the attempts end in about ten seconds and
// the first still lasts a few seconds, long enough to be seen waiting.
TEST_F(XvfbInstaller, TheConnectingWindowShowsWhileTheServiceIsSilent) {
  zk::test::SilentService silent;
  start("de_DE.UTF-8", {"ZK_WEBLOG_URL=" + silent.url(), "ZK_CLOCK_SPEED=6"}, kConnectingTitle);
  EXPECT_LE(silent.accepted(), 1u) << "the first request has already given up";
  EXPECT_TRUE(display->visibleWindow(kMainTitle).empty());
  const Geometry connecting = geometry();
  EXPECT_EQ(connecting.width, 460);
  EXPECT_EQ(connecting.height, 170);
  screenshot("connecting_de");

  // A guard against a hang, not a measure of speed.
  std::string main;
  ASSERT_TRUE(eventually(
      [&] {
        main = display->visibleWindow(kMainTitle);
        return !main.empty();
      },
      std::chrono::seconds(180)))
      << readFile(dir.file("installer.out"));
  EXPECT_GE(silent.accepted(), 3u) << "each of the three attempts asks the service";
  EXPECT_TRUE(eventually([&] { return display->visibleWindow(kConnectingTitle).empty(); }));
  window = main;
  EXPECT_TRUE(eventually([&] { return geometry().height == 360; })) << geometry().height;
}

// Cancel in the connecting window ends the run at once, as the close button
// would before an installation, instead of after the attempts.
TEST_F(XvfbInstaller, CancelWhileConnectingEndsTheRun) {
  zk::test::SilentService silent;
  start("C.UTF-8", {"ZK_WEBLOG_URL=" + silent.url()}, kConnectingTitle);
  click(kCancelX, kCancelY);
  ASSERT_TRUE(eventually([&] { return !installer->running(); })) << readFile(dir.file("installer.out"));
  const int status = *installer->waitStatus();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
