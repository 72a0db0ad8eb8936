// zk-fake-setup, the stand-in for the product's setup program: both switch
// sets, however the command line was split, install the demo product, which
// records each start; wrong arguments, the fail mode and the hang mode
// install nothing.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/file_system.h"
#include "support/child_process.h"
#include "support/eventually.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace {

using zk::test::readFile;
using zk::test::runProgram;

constexpr const char* kProduct = "Lumivo_NetFrameCheck.exe";

// The program's path becomes argv[0] and each argument stays an entry of its own, so a case can
// hand over a folder already broken at a blank.
std::vector<std::string> setupCommand(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {ZK_FAKE_SETUP_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

// The last line ends with a newline too, and an empty list gives an empty text; the setup's
// argument record must match this form exactly.
std::string joinedLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(FakeSetup, EitherSwitchSetInstallsTheProductIntoTheFolder) {
  const zk::test::TempDir dir;
  const std::string folder = dir.file("Apps/Zendrik Lumivo");
  const struct {
    const char* what;
    std::vector<std::string> arguments;
  } cases[] = {
      {"Inno Setup, quoted", {"/VERYSILENT", "/SP-", "/NORESTART", "/DIR=\"" + folder + "/\""}},
      {"Inno Setup, quotes removed", {"/VERYSILENT", "/SP-", "/NORESTART", "/DIR=" + folder + "/"}},
      {"Inno Setup, split at blanks",
       {"/VERYSILENT", "/SP-", "/NORESTART", "/DIR=\"" + dir.file("Apps/Zendrik"), "Lumivo/\""}},
      {"NSIS", {"/S", "/NORESTART", "/D=" + folder + "/"}},
      {"NSIS, split at blanks", {"/S", "/NORESTART", "/D=" + dir.file("Apps/Zendrik"), "Lumivo/"}},
  };
  const std::string product = folder + "/" + kProduct;
  // The product is expected to note the folder it was started from, which is this test's own, and
  // not the folder it was installed in.
  const std::string working = std::filesystem::current_path().string();
  for (const auto& c : cases) {
    // Without this, a product left by the case before could pass the checks even if this case
    // installed nothing, and ran.txt could hold more than two lines.
    std::filesystem::remove_all(dir.file("Apps"));
    ASSERT_EQ(runProgram(setupCommand(c.arguments)), 0) << c.what;
    // The arguments are recorded as they arrived, not as joined: the split Inno Setup case leaves
    // five lines, the last being Lumivo/ with its closing quote.
    EXPECT_EQ(readFile(folder + "/setup-args.txt"), joinedLines(c.arguments)) << c.what;
    // The installed product notes every start with its working folder.
    EXPECT_EQ(runProgram({product}), 0) << c.what;
    EXPECT_EQ(runProgram({product}), 0) << c.what;
    EXPECT_EQ(readFile(folder + "/ran.txt"), working + "\n" + working + "\n") << c.what;
  }
}

TEST(FakeSetup, WrongArgumentsInstallNothing) {
  const zk::test::TempDir dir;
  const std::string folder = dir.file("Zendrik Lumivo");
  const std::vector<std::string> cases[] = {
      {},
      {"/DIR=" + folder},                        // not silent
      {"/VERYSILENT"},                           // no folder
      {"/S", "/D=Zendrik Lumivo"},               // not absolute
      {"/VERYSILENT", "/LOG", "/DIR=" + folder}, // unknown switch
  };
  for (const auto& arguments : cases) {
    // Status 2 marks refused arguments and differs from the 1 that the fail mode and an expired
    // hang give.
    EXPECT_EQ(runProgram(setupCommand(arguments)), 2) << joinedLines(arguments);
    EXPECT_FALSE(zk::platform::fileExists(folder)) << joinedLines(arguments);
  }
}

TEST(FakeSetup, FailModeInstallsNothing) {
  const zk::test::TempDir dir;
  const zk::test::ScopedEnv mode("ZK_FAKE_SETUP_MODE", "fail");
  EXPECT_EQ(runProgram(setupCommand({"/S", "/D=" + dir.file("Product")})), 1);
  EXPECT_FALSE(zk::platform::fileExists(dir.file("Product")));
}

TEST(FakeSetup, HangModeWaitsWithoutInstallingAndTellsItsPid) {
  const zk::test::TempDir dir;
  const zk::test::ScopedEnv mode("ZK_FAKE_SETUP_MODE", "hang");
  // The mode has to be in the environment before the child starts. Declared last, the child object
  // is also destroyed first, ahead of the folder it writes to.
  zk::test::ChildProcess setup(setupCommand({"/VERYSILENT", "/DIR=" + dir.file("Product") + "/"}));
  const std::string pidFile = dir.file("Product/zk-fake-setup.pid");
  // The PID file may be seen while it is still being written; the newline at its end tells that
  // the number is complete.
  ASSERT_TRUE(zk::test::eventually([&] { return readFile(pidFile).ends_with("\n"); }));
  EXPECT_EQ(readFile(pidFile), std::to_string(setup.pid()) + "\n");
  EXPECT_TRUE(setup.running());
  // The folder exists here, since the PID file lies in it, so the check looks for the product's
  // program instead.
  EXPECT_FALSE(zk::platform::fileExists(dir.file("Product/") + kProduct));
}

TEST(FakeSetup, HangModeEndsAfterItsLimit) {
  const zk::test::TempDir dir;
  const zk::test::ScopedEnv mode("ZK_FAKE_SETUP_MODE", "hang");
  const zk::test::ScopedEnv limit("ZK_FAKE_SETUP_HANG_SECONDS", "1");
  EXPECT_EQ(runProgram(setupCommand({"/S", "/D=" + dir.file("Product")})), 1);
  EXPECT_FALSE(zk::platform::fileExists(dir.file("Product/") + kProduct));
}

} // namespace
