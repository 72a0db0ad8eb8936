// The installation's parts without a window: the host checks, the download
// source selection and the install flow over a configuration read from
// labels, telling a recording display what they show. Every address is a
// closed loopback port; none of these cases downloads.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "closed_services.h"
#include "config_fixture.h"
#include "installer/configure.h"
#include "installer/host_checks.h"
#include "installer/install_flow.h"
#include "installer/source_selection.h"
#include "installer/uninstall_values.h"
#include "installer/work_folder.h"
#include "platform/file_system.h"
#include "platform/registry_store.h"
#include "recording_display.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

using Calls = std::vector<std::string>;

constexpr const char* kSessionManager = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr const char* kPendingRenames = "PendingFileRenameOperations";

class InstallParts : public ::testing::Test {
protected:
  void SetUp() override {
    zk::installertest::useClosedServices(dir.path());
    // A load that succeeds returns 1; the assertion keeps a test from running on a configuration
    // without its labels.
    ASSERT_EQ(configuration.loadFromFile(zk::configtest::lookupOf({{"Software_name", "Zendrik Lumivo"},
                                                                   {"Process_name", "Lumivo_NetFrameCheck.exe"},
                                                                   {"Download_url", plain},
                                                                   {"Software_version", "5.0.0.0"},
                                                                   {"Software_id", "301"}})),
              1);
  }
  // The two addresses differ in their folder; the cases below show that a high counter rules out
  // the second but not the first.
  const std::string plain = "http://127.0.0.1:9/lumivo/LumivoSetup.exe";
  const std::string delivery = "http://127.0.0.1:9/dl.files/LumivoSetup.exe";
  zk::test::TempDir dir;
  // Declared ahead of workFolder and uninstallValues because both are built from it. That happens
  // before SetUp loads the labels.
  zk::installer::CConfigure configuration{46, 1033, 102};
  zk::installer::CWorkFolder workFolder{configuration};
  zk::installer::UninstallValues uninstallValues{configuration};
  zk::installertest::RecordingDisplay display;
  // What a test sets (TMPDIR) is put back, so the next test's folder is made
  // where this one's was made.
  zk::test::ScopedEnv environment;
};

TEST_F(InstallParts, TheInstallFolderLosesTrailingSeparatorsBeforeItIsNumbered) {
  zk::installer::HostChecks checks(display, configuration, workFolder);
  checks.setFreeSpaceSource([](const std::string&) { return uint64_t{1} << 40; });
  const std::string apps = dir.file("apps");
  // The separators are cut, the folder the display names is numbered, and the subfolder is added
  // last if its name is missing: apps/Other/ becomes apps/Other, then apps/Other 1, then
  // apps/Other 1/Zendrik Lumivo.
  const struct {
    std::string field;
    std::vector<std::string> pending;
    std::string folder;
  } cases[] = {
      {apps + "/Zendrik Lumivo/", {}, apps + "/Zendrik Lumivo"},
      // Not "Zendrik Lumivo/ 1": the number belongs to the folder's name.
      {apps + "/Zendrik Lumivo//", {apps + "/Zendrik Lumivo/old.dll", ""}, apps + "/Zendrik Lumivo 1"},
      {apps + "/Other/", {apps + "/Other/old.dll", ""}, apps + "/Other 1/Zendrik Lumivo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    zk::platform::RegistryStore store = zk::platform::RegistryStore::localMachine();
    // Writing in each pass replaces what the case before left pending; the first case writes an
    // empty list, which blocks no folder.
    ASSERT_EQ(store.writeMultiString(kSessionManager, kPendingRenames, c.pending), zk::platform::RegistryResult::ok);
    display.installDir = c.field;
    display.calls.clear();
    EXPECT_EQ(checks.prepareInstallFolder(), c.folder);
    // The event appears just when the folder was numbered.
    EXPECT_EQ(display.calls, c.pending.empty() ? Calls{} : Calls{"event DownloaderInfo00/ProcessNeedRestartSign/"});
  }
}

TEST_F(InstallParts, ASingleUsableAddressIsChosenWithoutATrial) {
  zk::installer::SourceSelection selection(display, configuration, workFolder, uninstallValues);
  // The counter decides whether the content-delivery address may be used: at 3 it is, at 4 it is
  // not. With both addresses at 4 the plain one is left alone, and its event says 2, its place in
  // the list. Nothing usable gives an empty choice, box 8 and no progress.
  const struct {
    const char* counter; // the refused content-delivery downloads so far
    std::vector<std::string> candidates;
    std::string chosen;
    Calls calls;
  } cases[] = {
      {"0", {plain}, plain, {"progress 10", "event DownloaderInfo/UrlUsed/1"}},
      {"3", {delivery}, delivery, {"progress 10", "event DownloaderInfo/UrlUsed/1"}},
      // The event names the address's place in the whole list.
      {"4", {delivery, plain}, plain, {"progress 10", "event DownloaderInfo/UrlUsed/2"}},
      {"4", {delivery}, "", {"box 8"}},
      {"0", {}, "", {"box 8"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.candidates) + " after " + c.counter);
    ASSERT_TRUE(uninstallValues.write("RequestTooMuchTimes", c.counter));
    display.calls.clear();
    EXPECT_EQ(selection.checkRemotePath(c.candidates), c.chosen);
    EXPECT_EQ(display.calls, c.calls);
    // Neither a kept trial nor a test file for address 0 may exist, since with fewer than two
    // usable addresses there is nothing to compare.
    EXPECT_FALSE(selection.keptTrial());
    EXPECT_FALSE(zk::platform::fileExists(workFolder.addressTestFilePath(0)));
  }
}

TEST_F(InstallParts, AFailedFlowShowsItsBoxThenTheFailedFinishPage) {
  zk::installer::SourceSelection selection(display, configuration, workFolder, uninstallValues);
  zk::installer::InstallFlow flow(display, configuration, workFolder, selection);
  const std::string file = dir.file("a-file");
  ASSERT_TRUE(zk::platform::writeFileAtomically(file, "x"));
  environment.set("TMPDIR", file);
  EXPECT_EQ(flow.run(-1, nullptr), zk::installer::InstallOutcome::workFolderUnusable);
  EXPECT_EQ(display.calls,
            (Calls{"event DownloaderInfo/BeginDownload001/", "event DownloaderInfo00/DownloaderFailed/Unknown",
                   "box 13 " + file + "/Zendrik Lumivo/", "failed page", "stop slides", "tab 0", "ended"}));
}

} // namespace
