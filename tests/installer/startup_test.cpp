// The installer binary itself: standard output, single instance, --help, and
// what it does without a display.
#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

#include "platform/file_system.h"
#include "platform/settings.h"
#include "support/child_process.h"
#include "support/eventually.h"
#include "support/temp_dir.h"
#include "support/test_files.h"
#include "support/xvfb_display.h"

namespace {

using zk::test::eventually;

using zk::test::ChildProcess;
using zk::test::readFile;
using zk::test::TempDir;

// How long stop() may take to see the installer end, for the killed start as well as for the one
// that shuts down in order.
constexpr auto kGrace = std::chrono::seconds(20);

// Reads the whole file again on each call, so eventually() can poll it while the installer is
// still writing.
bool contains(const std::string& path, const std::string& text) {
  return readFile(path).find(text) != std::string::npos;
}

// Every state and service of the installer points into the test's folder or
// at a closed loopback port.
std::vector<std::string> privateEnvironment(const TempDir& dir, const std::string& runtime) {
  const std::string closed = "http://127.0.0.1:9";
  return {"XDG_RUNTIME_DIR=" + runtime,
          "TMPDIR=" + dir.path(),
          "ZK_REGISTRY_DIR=" + dir.file("registry"),
          "ZK_PROGRAM_FILES=" + dir.file("programs"),
          "ZK_WEBLOG_URL=" + closed,
          "ZK_SERVICE_ADDRESS_URL=" + closed + "/address.txt",
          "ZK_ANALYTICS_URL=" + closed + "/collect",
          "ZK_GEOLOCATION_URL=" + closed + "/csv",
          "LANG=C.UTF-8"};
}

TEST(Startup, OneInstancePresentsItselfWhenStartedAgain) {
  if (!zk::test::XvfbDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
  const zk::test::XvfbDisplay display;
  const TempDir dir;
  const std::string runtime = dir.file("run");
  // The environment only names the runtime folder, so the test makes it. Mode 0700 keeps it to the
  // owner, as is expected of XDG_RUNTIME_DIR.
  ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
  const std::string socket = runtime + "/ZENDRIK_UI_Frame.socket";
  // Each start gets the same display and environment and so meets the others at the same socket;
  // only the arguments differ.
  const auto installer = [&](std::vector<std::string> arguments) {
    std::vector<std::string> argv = {ZK_SETUP_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return display.onDisplay(argv, privateEnvironment(dir, runtime));
  };

  // Without "debug" nothing reaches standard output. Killed, the first start
  // leaves its socket file behind.
  {
    ChildProcess killed(installer({}), dir.file("killed.out"));
    // Killed any earlier, the process would leave no socket file for the next start to deal with.
    ASSERT_TRUE(eventually([&] { return zk::platform::fileExists(socket); }));
    // SIGKILL cannot be caught, so no clean-up runs. WIFSIGNALED rules out that the installer had
    // already ended by itself.
    EXPECT_TRUE(WIFSIGNALED(killed.stop(SIGKILL, kGrace)));
  }
  EXPECT_EQ(readFile(dir.file("killed.out")), "");
  ASSERT_TRUE(zk::platform::fileExists(socket));

  const std::string firstOut = dir.file("first.out");
  ChildProcess first(installer({"debug"}), firstOut);
  // The stale socket file is still there, so its existence no longer tells that a start is ready.
  // The second start has to wait for this line, or it might find nobody answering.
  ASSERT_TRUE(eventually([&] { return contains(firstOut, "answering present requests"); })) << readFile(firstOut);

  ChildProcess second(installer({}), dir.file("second.out"));
  ASSERT_TRUE(eventually([&] { return !second.running(); })) << "the second start does not end";
  // A missing status becomes -1, for which WIFEXITED is false, so the check below fails instead of
  // passing by accident.
  const int secondStatus = second.waitStatus().value_or(-1);
  EXPECT_TRUE(WIFEXITED(secondStatus) && WEXITSTATUS(secondStatus) == 0) << secondStatus;
  EXPECT_EQ(readFile(dir.file("second.out")), "");
  // The first process writes this line, perhaps only after the second has ended, hence the
  // polling.
  EXPECT_TRUE(eventually([&] { return contains(firstOut, "another start asked to present the window"); }))
      << readFile(firstOut);

  const int firstStatus = first.stop(SIGTERM, kGrace);
  EXPECT_TRUE(WIFEXITED(firstStatus) && WEXITSTATUS(firstStatus) == 0) << firstStatus;
  // rfind with position 0 matches only at the very start of the output.
  EXPECT_EQ(readFile(firstOut).rfind("test", 0), 0u) << readFile(firstOut);
  // Unlike the killed start, an orderly end removes the socket file.
  EXPECT_FALSE(zk::platform::fileExists(socket));
}

TEST(Startup, WithoutADisplayItSaysSoAndEnds) {
  const TempDir dir;
  const std::string runtime = dir.file("run");
  ASSERT_EQ(::mkdir(runtime.c_str(), 0700), 0);
  // env takes its options first, then the NAME=value entries, then the program. Both display
  // variables are removed so that a desktop running the tests is not used.
  std::vector<std::string> argv = {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"};
  for (const auto& entry : privateEnvironment(dir, runtime)) argv.push_back(entry);
  argv.push_back(ZK_SETUP_PATH);
  const std::string out = dir.file("out");
  // "debug" is not passed, yet the message must reach the output.
  EXPECT_EQ(zk::test::runProgram(argv, out), 1);
  EXPECT_TRUE(contains(out, "no display")) << readFile(out);
}

TEST(Startup, HelpListsTheSettingsWithoutDebug) {
  const TempDir dir;
  const std::string out = dir.file("help.out");
  EXPECT_EQ(zk::test::runProgram({ZK_SETUP_PATH, "--help"}, out), 0);
  const std::string text = readFile(out);
  EXPECT_EQ(text.rfind("Usage: zendrik-setup", 0), 0u) << text;
  // The names come from the settings table itself, so a setting added there but absent from the
  // help text fails here.
  for (const auto& entry : zk::platform::settingsTable()) EXPECT_NE(text.find(entry.variable), std::string::npos);
}

} // namespace
