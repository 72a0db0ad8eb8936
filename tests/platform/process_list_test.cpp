// The process list names each process by its executable's file name, whole
// and in its own letter case: also past the kernel's 15-byte short name,
// when the process calls itself something else in argv[0], and when the file
// was deleted while the process runs.
#include "platform/process_list.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_system.h"
#include "support/child_process.h"
#include "support/eventually.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace {

TEST(ProcessList, NamesEachProcessByItsExecutableFile) {
  const struct {
    const char* name;
    const char* argv0; // null: the program's path
    bool deleted;
  } cases[] = {
      {"Process_List_Check.exe", nullptr, false},
      {"Mixed Case name", nullptr, false},
      {"Started_Under_Another_Name", "another-name", false},
      {"Replaced_While_Running", nullptr, true},
  };
  for (const auto& c : cases) {
    const zk::test::TempDir dir;
    const std::string program = dir.file(c.name);
    ASSERT_TRUE(std::filesystem::copy_file("/bin/sleep", program));
    ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
    const std::vector<std::string> argv =
        c.argv0 == nullptr
            ? std::vector<std::string>{program, "600"}
            : std::vector<std::string>{"/bin/bash", "-c", "exec -a " + std::string(c.argv0) + " \"$0\" 600", program};
    zk::test::ChildProcess process(argv);
    if (c.argv0 != nullptr) {
      // bash has yet to replace itself with the program.
      const std::string cmdline = "/proc/" + std::to_string(process.pid()) + "/cmdline";
      ASSERT_TRUE(zk::test::eventually([&] { return zk::test::readFile(cmdline).starts_with(c.argv0); }));
    }
    if (c.deleted) {
      ASSERT_EQ(::unlink(program.c_str()), 0);
    }

    EXPECT_EQ(zk::platform::processFileName(process.pid()), c.name);
    const auto processes = zk::platform::runningProcesses();
    ASSERT_TRUE(processes.has_value());
    const auto found = std::find_if(processes->begin(), processes->end(), [&](const zk::platform::ProcessEntry& entry) {
      return entry.pid == process.pid();
    });
    ASSERT_NE(found, processes->end()) << c.name;
    EXPECT_EQ(found->name, c.name);
  }
}

// A program file that runs is found by its path: the processes running it,
// and the system's refusal to open it for writing. Neither holds for the
// same file once it has ended, for one replaced since the start, for a file
// that never ran, a missing one or a pipe (which is not opened).
TEST(ProcessList, AFileThatRunsIsFoundByItsPath) {
  const zk::test::TempDir dir;
  const std::string program = dir.file("Setup 5.0.exe");
  ASSERT_TRUE(std::filesystem::copy_file("/bin/sleep", program));
  const std::string replaced = dir.file("replaced.exe");
  ASSERT_TRUE(std::filesystem::copy_file("/bin/sleep", replaced));
  zk::test::ChildProcess first({program, "600"});
  zk::test::ChildProcess second({program, "600"});
  zk::test::ChildProcess old({replaced, "600"});
  ASSERT_TRUE(zk::test::eventually([&] { return zk::platform::processFileName(old.pid()) == "replaced.exe"; }));
  ASSERT_EQ(::unlink(replaced.c_str()), 0);
  ASSERT_TRUE(std::filesystem::copy_file("/bin/sleep", replaced));
  ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
  ASSERT_TRUE(zk::test::eventually([&] { return zk::platform::processesRunning(program).size() == 2; }));

  std::vector<pid_t> running = zk::platform::processesRunning(program);
  std::sort(running.begin(), running.end());
  EXPECT_EQ(running, (std::vector<pid_t>{std::min(first.pid(), second.pid()), std::max(first.pid(), second.pid())}));
  EXPECT_TRUE(zk::platform::isRunningProgram(program));
  for (const std::string& other : {replaced, dir.file("missing.exe"), dir.file("pipe")}) {
    SCOPED_TRACE(other);
    EXPECT_TRUE(zk::platform::processesRunning(other).empty());
    EXPECT_FALSE(zk::platform::isRunningProgram(other));
  }

  first.stop(SIGKILL, std::chrono::seconds(5));
  second.stop(SIGKILL, std::chrono::seconds(5));
  EXPECT_TRUE(zk::platform::processesRunning(program).empty());
  EXPECT_FALSE(zk::platform::isRunningProgram(program));
}

} // namespace
