// The child process type: a start without a shell, its end and status, a
// kill, and a child let go while it runs, which runs on to its own end and
// is then reaped instead of staying a zombie.
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "platform/process_spawn.h"
#include "support/eventually.h"
#include "support/process_state.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

using zk::platform::ChildProcess;
using zk::test::processState;

std::vector<std::string> setupArguments(const std::string& folder) {
  return {ZK_FAKE_SETUP_PATH, "/S", "/D=" + folder};
}

TEST(ChildProcess, EndsWithItsOwnStatusWhichLaterPollsStillGive) {
  struct Case {
    const char* name;
    const char* mode; // ZK_FAKE_SETUP_MODE
    int exitCode;
  };
  const Case cases[] = {{"installs", "", 0}, {"fails", "fail", 1}, {"hangs for a second", "hang", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const zk::test::TempDir dir;
    zk::test::ScopedEnv env("ZK_FAKE_SETUP_MODE", *c.mode ? std::optional<std::string>(c.mode) : std::nullopt);
    env.set("ZK_FAKE_SETUP_HANG_SECONDS", "1");
    ChildProcess child(ZK_FAKE_SETUP_PATH, setupArguments(dir.file("Product")));
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.error(), 0);
    const std::optional<int> status = child.waitFor(30000);
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), c.exitCode);
    // Reaped: the PID names no process any more, and the status stays.
    EXPECT_EQ(processState(child.pid()), std::nullopt);
    EXPECT_EQ(child.waitFor(0), status);
    EXPECT_FALSE(child.kill());
  }
}

TEST(ChildProcess, AProgramThatCannotStartGivesItsErrno) {
  const zk::test::TempDir dir;
  ChildProcess missing(dir.file("no-such-program"), {dir.file("no-such-program")});
  EXPECT_FALSE(missing.started());
  EXPECT_EQ(missing.error(), ENOENT);
  EXPECT_EQ(missing.waitFor(0), std::nullopt);
  EXPECT_FALSE(missing.kill());
  // Nothing is looked up in PATH unless asked for, and no shell reads the name.
  ChildProcess unsearched("true", {"true"});
  EXPECT_FALSE(unsearched.started());
  ChildProcess searched("true", {"true"}, {}, true);
  ASSERT_TRUE(searched.started());
  EXPECT_EQ(searched.waitFor(30000), std::optional<int>(0));
  ChildProcess noShell("true; touch " + dir.file("ran"), {"true; touch " + dir.file("ran")}, {}, true);
  EXPECT_FALSE(noShell.started());
}

TEST(ChildProcess, KillEndsAChildThatStillRuns) {
  const zk::test::TempDir dir;
  zk::test::ScopedEnv env("ZK_FAKE_SETUP_MODE", "hang");
  env.set("ZK_FAKE_SETUP_HANG_SECONDS", "120");
  ChildProcess child(ZK_FAKE_SETUP_PATH, setupArguments(dir.file("Product")));
  ASSERT_TRUE(child.started());
  EXPECT_EQ(child.waitFor(100), std::nullopt);
  EXPECT_TRUE(child.kill());
  const std::optional<int> status = child.waitFor(0);
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFSIGNALED(*status));
  EXPECT_EQ(WTERMSIG(*status), SIGKILL);
  EXPECT_EQ(processState(child.pid()), std::nullopt);
  EXPECT_FALSE(child.kill());
}

TEST(ChildProcess, AChildLetGoRunsToItsEndAndIsReapedNotLeftAZombie) {
  const zk::test::TempDir dir;
  zk::test::ScopedEnv env("ZK_FAKE_SETUP_MODE", "hang");
  env.set("ZK_FAKE_SETUP_HANG_SECONDS", "1");
  pid_t pid = -1;
  {
    ChildProcess child(ZK_FAKE_SETUP_PATH, setupArguments(dir.file("Product")));
    ASSERT_TRUE(child.started());
    pid = child.pid();
    EXPECT_EQ(child.waitFor(50), std::nullopt);
    // Moved, the child has one owner still; the emptied object owns nothing.
    ChildProcess owner = std::move(child);
    EXPECT_FALSE(child.started());
    EXPECT_EQ(owner.pid(), pid);
  }
  // Let go while it runs: it is not stopped...
  const std::optional<char> state = processState(pid);
  ASSERT_TRUE(state.has_value());
  EXPECT_NE(*state, 'Z');
  // ...and after its own end it is gone from /proc: a child nobody waited
  // for would stay there as a zombie until the test program ends.
  EXPECT_TRUE(zk::test::eventually([&] { return !processState(pid).has_value(); }))
      << "state " << processState(pid).value_or('?');
}

TEST(ChildProcess, MoveAssignmentLetsTheEarlierChildGo) {
  const zk::test::TempDir dir;
  zk::test::ScopedEnv env("ZK_FAKE_SETUP_MODE", "hang");
  env.set("ZK_FAKE_SETUP_HANG_SECONDS", "1");
  ChildProcess child(ZK_FAKE_SETUP_PATH, setupArguments(dir.file("First")));
  ASSERT_TRUE(child.started());
  const pid_t first = child.pid();
  child = ChildProcess("true", {"true"}, {}, true);
  ASSERT_TRUE(child.started());
  EXPECT_NE(child.pid(), first);
  EXPECT_EQ(child.waitFor(30000), std::optional<int>(0));
  EXPECT_TRUE(zk::test::eventually([&] { return !processState(first).has_value(); }))
      << "state " << processState(first).value_or('?');
}

} // namespace
