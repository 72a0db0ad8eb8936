// The process list names each process by its executable's file name, whole
// and in its own letter case: also past the kernel's 15-byte short name,
// when the process calls itself something else in argv[0], and when the file
// was deleted while the process runs.
#include "platform/process_list.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

} // namespace
