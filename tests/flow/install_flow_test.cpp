// The installation from the address trial to the finish page: a successful
// run of each setup kind, and each failure with its event, its message box,
// the failed finish page and the end sequence.
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

#include "flow_fixture.h"
#include "installer/configure.h"
#include "installer/work_folder.h"
#include "kit/control.h"
#include "kit/progress.h"
#include "kit/tab_layout.h"
#include "platform/connectivity.h"
#include "platform/file_system.h"
#include "support/child_process.h"
#include "support/eventually.h"
#include "support/fault_server.h"
#include "support/process_state.h"
#include "support/scoped_env.h"
#include "support/scoped_seam.h"
#include "support/std_regex.h"
#include "support/test_files.h"

namespace {

using zk::flowtest::FlowTest;
using zk::flowtest::Product;
using zk::test::readFile;

const std::vector<std::string> kFlowActions = {
    "BeginDownload001", "UrlUsed",          "DownloadTime",  "DownloaderFailed",   "DownloadSuccess001",
    "BeginInstall001",  "InstallFinish001", "InstallFailed", "InstalllProgramTime"};

class InstallFlow : public FlowTest {
protected:
  // The finish page after a failure: its box kinds, the failure's label,
  // Start disabled, the end sequence.
  void expectFailedEnd(const std::vector<int>& kinds) {
    EXPECT_EQ(window_->messageKinds(), kinds);
    expectFinishPage(false);
  }

  void expectFinishPage(bool succeeded) {
    EXPECT_EQ(window_->closeKind(), 1);
    EXPECT_EQ(window_->findControl<zk::kit::TabLayout>("main_tablayout")->currentSelection(), 0);
    EXPECT_EQ(window_->findControl("start_app")->isEnabled(), succeeded);
    const zk::kit::Control* label = window_->findControl("finish_label");
    EXPECT_EQ(label->text() == "Install failed, please install again!", !succeeded);
    // Only a failure shows the label's row.
    EXPECT_EQ(label->parent()->isVisible(), !succeeded);
    EXPECT_EQ(window_->windowRect().height(), 360);
  }

  bool productInstalled() const {
    return zk::test::fileSize(window_->GetInstallDir() + "/Lumivo_NetFrameCheck.exe") > 0;
  }
};

// Both setup kinds: the switches the setup program received, the product in
// the folder, the events in order, the thank-you page, the finish page.
TEST_F(InstallFlow, InstallsWithEachSetupKind) {
  const struct {
    const char* softwareId;
    const char* commandLine; // after the folder
    std::vector<std::string> arguments;
  } kinds[] = {
      {"301", " /VERYSILENT /SP- /NORESTART /DIR=\"%/\"", {"/VERYSILENT", "/SP-", "/NORESTART", "/DIR=%/"}},
      {"7", " /S /NORESTART /D=%/", {"/S", "/NORESTART", "/D=%/"}},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.softwareId);
    Product product = servedProduct();
    product.softwareId = kind.softwareId;
    openWindow(product);
    const std::string folder = window_->GetInstallDir();
    const auto withFolder = [&](std::string text) { return std::regex_replace(text, std::regex("%"), folder); };

    ASSERT_EQ(runInstallation(), 0);
    EXPECT_TRUE(window_->messageKinds().empty());
    EXPECT_TRUE(productInstalled());
    std::string arguments;
    for (const std::string& argument : kind.arguments) arguments += withFolder(argument) + "\n";
    EXPECT_EQ(readFile(folder + "/setup-args.txt"), arguments);
    const std::string log = diagnosticLog();
    EXPECT_NE(log.find(" [Start Install CmdLine]: " + withFolder(kind.commandLine) + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" Cmd Finished, nWaitSeconds: "), std::string::npos);

    const std::vector<std::string> events = events_.only(kFlowActions);
    ASSERT_EQ(events.size(), 7u) << testing::PrintToString(events);
    EXPECT_EQ(events[0], "DownloaderInfo/BeginDownload001/");
    EXPECT_EQ(events[1], "DownloaderInfo/UrlUsed/1");
    EXPECT_TRUE(std::regex_match(events[2], std::regex("DownloaderInfo00/DownloadTime/[0-9]+\\.[0-9]"))) << events[2];
    EXPECT_EQ(events[3], "DownloaderInfo00/DownloadSuccess001/");
    EXPECT_EQ(events[4], "DownloaderInfo/BeginInstall001/");
    EXPECT_EQ(events[5], "DownloaderInfo00/InstallFinish001/");
    EXPECT_TRUE(std::regex_match(events[6], std::regex("DownloaderInfo00/InstalllProgramTime/[0-9]+\\.[0-9]")))
        << events[6];

    // The opener runs beside the installer; it may write a moment later.
    EXPECT_TRUE(zk::test::eventually([&] {
      return openedPages() == "https://www.zendrik.example/lumivo/thank-you.html\n";
    })) << openedPages();
    EXPECT_FLOAT_EQ(window_->progressValues().back(), 100.0f);
    expectFinishPage(true);

    // The next kind starts afresh.
    window_.reset();
    zk::platform::deleteFile(dir_.file("opened.txt"));
    std::filesystem::remove_all(dir_.file("programs"));
    events_.clear();
  }
}

TEST_F(InstallFlow, NoReachableAddressFailsTheDownloadWithTheServerBox) {
  Product product = servedProduct();
  product.downloadUrl = zk::test::unreachableUrl("/LumivoSetup.exe");
  openWindow(product);
  EXPECT_EQ(runInstallation(), -1);
  // A single address is not tried first: the download that cannot start
  // shows the box, once.
  expectFailedEnd({8});
  EXPECT_EQ(events_.only({"DownloadTime", "DownloaderFailed"}).back(), "DownloaderInfo00/DownloaderFailed/-1");
  EXPECT_FALSE(productInstalled());
}

TEST_F(InstallFlow, ALostNetworkFailsWithTheNetworkBox) {
  struct Offline final : zk::platform::Connectivity {
    bool isConnected() override { return false; }
  } offline;
  openWindow(servedProduct());
  const int result = [&] {
    const zk::test::ScopedConnectivity offlineInstalled(offline);
    return runInstallation();
  }();
  EXPECT_EQ(result, -1);
  expectFailedEnd({9});
  const auto events = events_.only({"DownloadTime", "DownloaderFailed"});
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1], "DownloaderInfo00/DownloaderFailed/-2");
}

TEST_F(InstallFlow, AStalledDownloadFailsWithTheInterruptedBox) {
  // Every byte but one arrives; the one in the middle never does.
  zk::test::FaultPlan plan;
  plan.stallAtFileOffset = 2 << 20;
  zk::test::FaultServer server(zk::test::randomBytes(4 << 20, 7), plan);
  Product product = servedProduct();
  product.downloadUrl = server.url("/lumivo/LumivoSetup.exe");
  openWindow(product);
  EXPECT_EQ(runInstallation(), -1);
  expectFailedEnd({10});
  EXPECT_EQ(events_.only({"DownloaderFailed"}), std::vector<std::string>{"DownloaderInfo00/DownloaderFailed/-3"});
}

TEST_F(InstallFlow, AnOverusedDeliveryAddressFailsAndIsCounted) {
  zk::test::FaultPlan plan;
  plan.cutAfterBytes = 16 * 1024;
  zk::test::FaultServer server(zk::test::randomBytes(4 << 20, 7), plan);
  Product product = servedProduct();
  product.downloadUrl = server.url("/cdn/LumivoSetup.exe");
  openWindow(product);
  EXPECT_EQ(runInstallation(), -1);
  expectFailedEnd({10});
  EXPECT_EQ(events_.only({"DownloaderFailed"}), std::vector<std::string>{"DownloaderInfo00/DownloaderFailed/-4"});
  std::string counter;
  ASSERT_TRUE(window_->readUninstallValue("RequestTooMuchTimes", counter));
  EXPECT_EQ(counter, "1");
}

TEST_F(InstallFlow, AnOverusedDeliveryAddressIsRetriedOnceWithTheNextAddress) {
  // The delivery address wins the trial (the other one is slow), fails with
  // too many requests, and the download starts again from the other one.
  zk::test::FaultPlan plan;
  plan.cutAfterBytes = 256 * 1024;
  zk::test::FaultServer server(zk::test::randomBytes(16 << 20, 7), plan);
  Product product = servedProduct();
  product.downloadUrl = server.url("/cdn/LumivoSetup.exe");
  product.extraUrl = setupUrl("/slow/");
  openWindow(product);
  EXPECT_EQ(runInstallation(), 0);
  EXPECT_TRUE(window_->messageKinds().empty());
  EXPECT_TRUE(events_.only({"DownloaderFailed"}).empty());
  EXPECT_EQ(events_.only({"UrlUsed"}), std::vector<std::string>{"DownloaderInfo/UrlUsed/1"});
  EXPECT_NE(diagnosticLog().find(" Use New Url: " + setupUrl("/slow/")), std::string::npos);
  // The file from the second address replaced every byte of the first.
  EXPECT_TRUE(productInstalled());
  expectFinishPage(true);
}

TEST_F(InstallFlow, ADigestMismatchNeverRunsTheSetupProgram) {
  Product product = servedProduct();
  product.md5 = std::string(32, '0');
  openWindow(product);
  EXPECT_EQ(runInstallation(), -1);
  expectFailedEnd({7});
  EXPECT_EQ(events_.only({"DownloaderFailed"}), std::vector<std::string>{"DownloaderInfo00/DownloaderFailed/-5"});
  EXPECT_FALSE(productInstalled());
  EXPECT_TRUE(events_.only({"BeginInstall001"}).empty());
}

TEST_F(InstallFlow, ThePackageConfigurationRunsOnlyASetupProgramItsDigestNames) {
  // Without a digest in the block nothing can be verified: the MD5 box.
  openWindowWithPackage({{"Download_url", setupUrl()}, {"Extra_download_url", ""}, {"Md5", ""}});
  EXPECT_EQ(runInstallation(), -1);
  expectFailedEnd({7});
  EXPECT_FALSE(productInstalled());
}

TEST_F(InstallFlow, ThePackageConfigurationWithItsDigestInstalls) {
  // An earlier download of another file is cleared before the download.
  openWindowWithPackage({{"Download_url", setupUrl()}, {"Extra_download_url", ""}, {"Md5", setupMd5()}});
  std::string folder;
  ASSERT_TRUE(window_->workFolder()->createWorkFolder(folder));
  ASSERT_TRUE(zk::platform::writeFileAtomically(window_->workFolder()->setupFilePath(), "earlier bytes"));
  EXPECT_EQ(runInstallation(), 0);
  EXPECT_TRUE(productInstalled());
  EXPECT_NE(diagnosticLog().find(" Configure Load From File, clearAppData Before Download! "), std::string::npos);
}

TEST_F(InstallFlow, ASetupProgramThatNeverEndsIsGivenUpAfterSixtyOnePauses) {
  const int result = [&] {
    zk::test::ScopedEnv hang("ZK_FAKE_SETUP_MODE", "hang");
    hang.set("ZK_FAKE_SETUP_HANG_SECONDS", "120");
    openWindow(servedProduct());
    return runInstallation();
  }();
  // The setup program goes on by itself; the test ends it. Once ended it is
  // reaped, not left a zombie of the installer's process.
  const std::string pidText = readFile(window_->GetInstallDir() + "/zk-fake-setup.pid");
  ASSERT_FALSE(pidText.empty());
  const pid_t pid = std::stoi(pidText);
  const std::optional<char> state = zk::test::processState(pid);
  ASSERT_TRUE(state.has_value());
  EXPECT_NE(*state, 'Z');
  ::kill(pid, SIGKILL);
  EXPECT_TRUE(zk::test::eventually([&] { return !zk::test::processState(pid).has_value(); }))
      << "state " << zk::test::processState(pid).value_or('?');

  EXPECT_EQ(result, -1);
  expectFailedEnd({6});
  EXPECT_EQ(events_.only({"InstallFailed", "InstallFinish001"}),
            std::vector<std::string>{"DownloaderInfo/InstallFailed/"});
  // 91 .. 99, then creeping towards 100 without reaching it.
  std::vector<float> creep;
  for (float value : window_->progressValues()) {
    if (value > 90.5f) creep.push_back(value);
  }
  ASSERT_EQ(creep.size(), 61u) << testing::PrintToString(window_->progressValues());
  EXPECT_FLOAT_EQ(creep[0], 91.0f);
  EXPECT_FLOAT_EQ(creep[8], 99.0f);
  EXPECT_GT(creep.back(), 99.9f);
  EXPECT_LT(creep.back(), 100.0f);
  EXPECT_EQ(window_->findControl<zk::kit::Progress>("install_progress")->value(), 99);
}

TEST_F(InstallFlow, ASetupProgramThatFailsIsToldAndLeavesTheFailedFinishPage) {
  const int result = [&] {
    const zk::test::ScopedEnv fail("ZK_FAKE_SETUP_MODE", "fail");
    openWindow(servedProduct());
    return runInstallation();
  }();
  EXPECT_EQ(result, -1);
  expectFailedEnd({14});
  const std::string log = diagnosticLog();
  EXPECT_NE(log.find(" [Error]: the setup program failed: exit 1\n"), std::string::npos) << log;
  EXPECT_EQ(window_->installOutcome(), zk::installer::InstallOutcome::setupFailed);
  EXPECT_EQ(events_.only({"InstallFailed", "InstallFinish001", "InstalllProgramTime"}),
            std::vector<std::string>{"DownloaderInfo/InstallFailed/exit 1"});
  EXPECT_FALSE(productInstalled());
  EXPECT_EQ(openedPages(), "");
}

// Each failure shows its box and the failed page in its own order, both
// before the end sequence: a download or check failure answers the user
// first (several of its answers end the process there, on the running
// page), the setup program's failures turn the page to failed under their
// box.
TEST_F(InstallFlow, EachFailureShowsItsBoxAndTheFailedPageInItsOwnOrder) {
  using Steps = std::vector<std::string>;
  const struct {
    const char* what;
    const char* setupMode; // of zk-fake-setup; empty: it installs
    bool wrongDigest;
    bool unreachable;
    Steps steps;
  } cases[] = {
      {"the setup program's time-out", "hang", false, false, {"failed page", "box 6", "slides stopped"}},
      {"the setup program's failure", "fail", false, false, {"failed page", "box 14", "slides stopped"}},
      {"a digest mismatch", "", true, false, {"box 7", "failed page", "slides stopped"}},
      {"a download that cannot start", "", false, true, {"box 8", "failed page", "slides stopped"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Product product = servedProduct();
    if (c.wrongDigest) product.md5 = std::string(32, '0');
    if (c.unreachable) product.downloadUrl = zk::test::unreachableUrl("/LumivoSetup.exe");
    {
      zk::test::ScopedEnv mode("ZK_FAKE_SETUP_MODE", c.setupMode);
      mode.set("ZK_FAKE_SETUP_HANG_SECONDS", "120");
      openWindow(product);
      EXPECT_EQ(runInstallation(), -1);
    }
    EXPECT_EQ(window_->pageSteps(), c.steps);
    expectFinishPage(false);

    // The setup program left running after the time-out is ended here.
    const std::string pidText = readFile(window_->GetInstallDir() + "/zk-fake-setup.pid");
    if (!pidText.empty()) ::kill(std::stoi(pidText), SIGKILL);
    window_.reset();
    std::filesystem::remove_all(dir_.file("programs"));
    events_.clear();
  }
}

// The installer was ended while its setup program ran, which still runs from
// the setup file: the next installation in the window tells the user at
// once, naming the file, before any server is asked; the finish page shows
// the failure. Once the program has ended, the next installation goes on.
TEST_F(InstallFlow, ASetupProgramStillRunningFromAnEarlierRunIsToldBeforeAnyRequest) {
  openWindow(servedProduct());
  const std::string setupFile = window_->workFolder()->setupFilePath();
  std::string folder;
  ASSERT_TRUE(window_->workFolder()->createWorkFolder(folder));
  std::filesystem::copy_file("/bin/sleep", setupFile);
  auto earlier = std::make_unique<zk::test::ChildProcess>(std::vector<std::string>{setupFile, "120"});
  ASSERT_TRUE(zk::test::eventually([&] { return zk::platform::isRunningProgram(setupFile); }));

  EXPECT_EQ(runInstallation(), -1);
  expectFailedEnd({15});
  EXPECT_EQ(window_->messageDetails(), std::vector<std::string>{"LumivoSetup5.0.0.0.exe"});
  EXPECT_EQ(events_.only(kFlowActions), (std::vector<std::string>{"DownloaderInfo/BeginDownload001/",
                                                                  "DownloaderInfo00/DownloaderFailed/SetupRunning"}));
  EXPECT_TRUE(nginx_->accessLog().empty()) << "a server was asked although nothing could be stored";
  const std::string log = diagnosticLog();
  EXPECT_NE(log.find(" [Error]: the setup program " + setupFile + " of an earlier run is still running (PID " +
                     std::to_string(earlier->pid()) + "); its file cannot be written meanwhile"),
            std::string::npos)
      << log;
  EXPECT_FALSE(productInstalled());

  earlier->stop(SIGKILL, std::chrono::seconds(5));
  earlier.reset();
  events_.clear();
  openWindow(servedProduct());
  EXPECT_EQ(runInstallation(), 0);
  EXPECT_TRUE(window_->messageKinds().empty());
  EXPECT_TRUE(productInstalled());
}

// The box names the folder that cannot be used (not the server): one that
// cannot be made, and one that is there but open to others.
TEST_F(InstallFlow, AWorkFolderThatCannotBeUsedIsNamedToTheUser) {
  const std::string belowAFile = dir_.file("www/lumivo/LumivoSetup.exe") + "/below-a-file";
  const std::string shared = dir_.file("shared");
  const struct {
    const char* what;
    std::string temp;
    std::string named;
  } cases[] = {
      {"below a file", belowAFile, belowAFile + "/Zendrik Lumivo/"},
      {"writable by others", shared, shared + "/Zendrik Lumivo/"},
  };
  std::filesystem::create_directories(shared + "/Zendrik Lumivo");
  std::filesystem::permissions(shared + "/Zendrik Lumivo", std::filesystem::perms::all);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    events_.clear();
    openWindow(servedProduct());
    ::setenv("TMPDIR", c.temp.c_str(), 1);
    EXPECT_EQ(runInstallation(), -1);
    expectFailedEnd({13});
    EXPECT_EQ(window_->messageDetails(), std::vector<std::string>{c.named});
    EXPECT_EQ(events_.only(kFlowActions), (std::vector<std::string>{"DownloaderInfo/BeginDownload001/",
                                                                    "DownloaderInfo00/DownloaderFailed/Unknown"}));
  }
}

} // namespace
