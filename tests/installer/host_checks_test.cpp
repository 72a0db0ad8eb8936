// The main window's checks of the machine before it installs, on the
// headless host with the package's configuration (the services are
// unreachable): the product "Lumivo_NetFrameCheck.exe", software id 301,
// installed below "Zendrik Lumivo". The boxes the checks raise are recorded,
// not shown.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/stat.h>

#include "closed_services.h"
#include "fake_systemctl.h"
#include "installer/install_ui_mainwnd.h"
#include "kit/edit.h"
#include "kit/embedded_package.h"
#include "kit/headless_host.h"
#include "kit/tab_layout.h"
#include "platform/file_system.h"
#include "platform/registry_store.h"
#include "report/event_sink.h"
#include "report/user_log.h"
#include "support/child_process.h"
#include "support/scoped_env.h"
#include "support/scoped_seam.h"
#include "support/temp_dir.h"

namespace {

using zk::platform::RegistryResult;
using zk::platform::RegistryStore;

constexpr const char* kSessionManager = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr const char* kPendingRenames = "PendingFileRenameOperations";
// One tebibyte, far above the limit of 314572800 bytes, so that space does not decide a case
// unless a test sets its own source.
constexpr uint64_t kPlentyOfSpace = uint64_t{1} << 40;

// Replaces the box with a note of its kind, so a check that raises one goes on without an answer
// and a test can compare numbers; the text is dropped.
class CheckingWindow final : public zk::installer::InstallUIMainWnd {
public:
  void ShowMessageBox(zk::ui::MessageKind kind, const std::string&) override {
    kinds.push_back(static_cast<int>(kind));
  }
  std::vector<int> kinds;
};

// Other actions are left out, so events that have nothing to do with a restart cannot upset a
// comparison. An empty label leaves the trailing slash, as in
// DownloaderInfo00/ProcessNeedRestartSign/.
class RestartSigns final : public zk::report::EventSink {
public:
  void postEvent(const std::string& category, const std::string& action, const std::string& label) override {
    if (action == "ProcessNeedRestartSign") events.push_back(category + "/" + action + "/" + label);
  }
  std::vector<std::string> events;
};

class HostChecksTest : public ::testing::Test {
protected:
  void SetUp() override {
    zk::installertest::useClosedServices(dir.path());
    systemctlSetting.set("ZK_SYSTEMCTL", systemctl.path());
    zk::report::CUserLog::instance();
    signsInstalled.emplace(restartSigns);
    host.setPackage(&zk::kit::embeddedSkinPackage());
    ASSERT_TRUE(window.create(host, nullptr, {"Zendrik Setup"}));
    host.runPending();
    window.setFreeSpaceSource([](const std::string&) { return kPlentyOfSpace; });
  }

  zk::kit::Edit& pathField() { return *window.findControl<zk::kit::Edit>("install_file_path_edit"); }
  int tab(const char* name) { return window.findControl<zk::kit::TabLayout>(name)->currentSelection(); }
  std::string defaultFolder() const { return dir.file("programs") + "/Zendrik"; }
  std::string installFolder() const { return defaultFolder() + "/Zendrik Lumivo"; }

  // Back on the setting page with the default folder and nothing recorded.
  void restart() {
    // A successful prepareInstallFolder() moves both tabs to 1 and writes the folder it chose into
    // the field. Without the reset the next case would start from that folder, perhaps a numbered
    // one.
    window.findControl<zk::kit::TabLayout>("main_tablayout")->selectItem(0);
    window.findControl<zk::kit::TabLayout>("page_layout")->selectItem(0);
    pathField().setText(defaultFolder());
    window.kinds.clear();
    restartSigns.events.clear();
  }

  zk::test::TempDir dir;
  // The service starts out running and a stop would work, so an unwanted stop shows both in the
  // record and in the flag.
  zk::test::FakeSystemctl systemctl{dir, true, zk::test::FakeStop::stops};
  RestartSigns restartSigns;
  zk::kit::HeadlessHost host;
  CheckingWindow window;
  // Put back before the window goes, the sink first.
  zk::test::ScopedEnv systemctlSetting;
  std::optional<zk::test::ScopedEventSink> signsInstalled;
};

TEST_F(HostChecksTest, OnlyAProcessOfExactlyTheProductsNameStopsTheInstallation) {
  const struct {
    const char* name;
    bool refused;
  } cases[] = {
      {"Lumivo_NetFrameCheck.exe", true},
      {"lumivo_netframecheck.exe", false},
      {"Lumivo_NetFrameCheck", false},
  };
  for (const auto& c : cases) {
    const zk::test::TempDir bin;
    const std::string program = bin.file(c.name);
    // A copy of sleep under the wanted name gives a live process of that name without the real
    // product.
    ASSERT_TRUE(std::filesystem::copy_file("/bin/sleep", program));
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    zk::test::ChildProcess product({program, "600"});
    window.kinds.clear();
    // AppIsRunning() answers true when the installation may go on: a running product gives false
    // and one box of kind 3.
    EXPECT_EQ(window.AppIsRunning(), !c.refused) << c.name;
    EXPECT_EQ(window.kinds, c.refused ? std::vector<int>{3} : std::vector<int>{}) << c.name;
  }
}

TEST_F(HostChecksTest, AFolderWaitingForRenamesIsNumberedPastThem) {
  const std::string folder = installFolder();
  // The pending value is one flat list of sources and targets, with an empty target for a
  // deletion. A folder is passed over when an entry starts with its path and a separator, and the
  // next number is then tried: with entries below the folder and below its number 1, number 2 is
  // chosen.
  const struct {
    std::optional<std::vector<std::string>> pending;
    std::string installed;
  } cases[] = {
      {std::nullopt, folder},
      {std::vector<std::string>{folder + "/old.dll", ""}, folder + " 1"},
      {std::vector<std::string>{folder + "/old.dll", "", folder + " 1/a.dll", folder + " 1/b.dll"}, folder + " 2"},
      // The folder's name must be followed by the separator.
      {std::vector<std::string>{folder + "X/a.dll", ""}, folder},
      // A deletion's empty target does not end the list; targets count.
      {std::vector<std::string>{"/srv/Other/a.dll", "", "/srv/Other/b.dll", folder + "/b.dll"}, folder + " 1"},
  };
  for (const auto& c : cases) {
    RegistryStore store = RegistryStore::localMachine();
    if (c.pending) {
      ASSERT_EQ(store.writeMultiString(kSessionManager, kPendingRenames, *c.pending), RegistryResult::ok);
    } else {
      store.deleteValue(kSessionManager, kPendingRenames);
    }
    restart();
    ASSERT_TRUE(window.prepareInstallFolder()) << c.installed;
    EXPECT_EQ(pathField().text(), c.installed);
    EXPECT_EQ(window.GetInstallDir(), c.installed);
    // Posted once, however many numbers were tried.
    EXPECT_EQ(restartSigns.events, c.installed == folder
                                       ? std::vector<std::string>{}
                                       : std::vector<std::string>{"DownloaderInfo00/ProcessNeedRestartSign/"});
    EXPECT_EQ(tab("main_tablayout"), 1);
    EXPECT_EQ(tab("page_layout"), 1);
    EXPECT_TRUE(window.kinds.empty());
    // The folder itself is made; a numbered one is left to the setup program.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
  }
}

TEST_F(HostChecksTest, AFolderThatCannotBeMadeOrIsTooSmallKeepsTheSettingPage) {
  ASSERT_TRUE(zk::platform::writeFileAtomically(dir.file("a-file"), "x"));
  ASSERT_TRUE(zk::platform::createFolders(dir.file("elsewhere")));
  // A field that names the subfolder is the install folder itself.
  ASSERT_TRUE(zk::platform::writeFileAtomically(dir.file("elsewhere/Zendrik Lumivo"), "x"));
  // Kind 4 stands for a folder that cannot be used, kind 11 for too little space. The last case
  // sits exactly on the limit and its folder is otherwise good, so its 11 must come from the space
  // alone.
  const struct {
    std::string field;
    uint64_t freeBytes;
    int kind;
  } cases[] = {
      {dir.file("a-file") + "/Zendrik", kPlentyOfSpace, 4},      // below a regular file
      {dir.file("elsewhere/Zendrik Lumivo"), kPlentyOfSpace, 4}, // a regular file
      {"/proc/zendrik-test/Zendrik", kPlentyOfSpace, 4},         // nobody can make folders there
      // Relative folders would land below whatever folder the installer was
      // started in; a quote would break the quoted command lines.
      {"zk-relative-folder/Zendrik", kPlentyOfSpace, 4},
      {"~/zk-relative-folder/Zendrik", kPlentyOfSpace, 4},
      {" " + dir.file("blank") + "/Zendrik", kPlentyOfSpace, 4},
      {dir.file("my \"apps\"") + "/Zendrik", kPlentyOfSpace, 4},
      {defaultFolder(), 314572800, 11},
  };
  for (const auto& c : cases) {
    restart();
    window.setFreeSpaceSource([&](const std::string&) { return c.freeBytes; });
    pathField().setText(c.field);
    EXPECT_FALSE(window.prepareInstallFolder()) << c.field;
    EXPECT_EQ(window.kinds, std::vector<int>{c.kind}) << c.field;
    // After a refusal the field still shows the typed text, without an added subfolder or number,
    // and the main tab stays at 0.
    EXPECT_EQ(pathField().text(), c.field);
    EXPECT_EQ(tab("main_tablayout"), 0);
  }
  // A refused relative path must leave nothing behind in the working folder. The tilde is not
  // expanded, so making the folders would have created one literally named ~ there.
  EXPECT_FALSE(std::filesystem::exists("zk-relative-folder"));
  EXPECT_FALSE(std::filesystem::exists("~"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("my \"apps\"")));
}

TEST_F(HostChecksTest, TheInstallDriveNeedsMoreThanThreeHundredMebibytes) {
  // The limit is 300 * 1024 * 1024 = 314572800 bytes and must be exceeded: that amount itself is
  // refused, one byte more is enough. An unreadable amount counts as too little.
  const struct {
    std::optional<uint64_t> freeBytes;
    bool enough;
  } cases[] = {
      {314572800, false}, {314572801, true}, {std::nullopt, false}, // the free space cannot be read
  };
  for (const auto& c : cases) {
    std::string asked;
    // The source is replaced in each pass because it refers to that pass's string, which is gone
    // in the next.
    window.setFreeSpaceSource([&](const std::string& folder) {
      asked = folder;
      return c.freeBytes;
    });
    window.kinds.clear();
    EXPECT_EQ(window.checkDiskSpace(), c.enough) << c.freeBytes.value_or(0);
    EXPECT_EQ(window.kinds, c.enough ? std::vector<int>{} : std::vector<int>{11});
    // The space is asked for the full install folder with its subfolder, not for the text of the
    // field.
    EXPECT_EQ(asked, installFolder());
  }
}

TEST_F(HostChecksTest, UninstallValuesUpToOneHundredThirtyCharactersReadBack) {
  const std::string euro = "\xE2\x82\xAC";      // one UTF-16 unit
  const std::string smile = "\xF0\x9F\x98\x80"; // two UTF-16 units
  auto repeated = [](const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
  };
  // The limit counts UTF-16 units, not bytes: 130 euro signs take 390 bytes and read back, 65
  // smiles take 260 bytes but 130 units and read back, and one more digit makes 131 units and
  // fails.
  const struct {
    std::string value;
    bool readsBack;
  } cases[] = {
      {"2", true},
      {std::string(130, '7'), true},
      {std::string(131, '7'), false},
      {repeated(euro, 130), true},
      {repeated(smile, 65), true},
      {repeated(smile, 65) + "7", false},
  };
  for (const auto& c : cases) {
    // Writing succeeds at lengths that reading refuses, and a refused read leaves the caller's
    // string as it was.
    ASSERT_TRUE(window.writeUninstallValue("RequestTooMuchTimes", c.value));
    std::string read = "unchanged";
    EXPECT_EQ(window.readUninstallValue("RequestTooMuchTimes", read), c.readsBack) << c.value.size();
    EXPECT_EQ(read, c.readsBack ? c.value : "unchanged");
  }
  // The value lives in the product's uninstall key.
  std::string stored;
  // Read straight from the store, the last value comes back although its 131 units are too long
  // for readUninstallValue(): the limit belongs to the window's reading and not to the registry.
  EXPECT_EQ(
      RegistryStore::localMachine().readValue("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zendrik Lumivo",
                                              "RequestTooMuchTimes", stored),
      RegistryResult::ok);
  std::string missing = "unchanged";
  EXPECT_FALSE(window.readUninstallValue("NoSuchValue", missing));
  EXPECT_EQ(missing, "unchanged");
}

TEST_F(HostChecksTest, AProductWithoutAServiceStopsNone) {
  window.stopMakerService(); // software id 301
  EXPECT_TRUE(systemctl.calls().empty());
  EXPECT_TRUE(systemctl.serviceRunning());
}

} // namespace
