// The web-log client's own log file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "report/client_log.h"
#include "support/std_regex.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace {

// Checks where the client log belongs and what a write leaves there. The default path is expected
// beside the running executable, while the writes go to a temporary folder, first without and then
// with its Logs subfolder.
TEST(ClientLog, AppendsTimeStampedMessagesOnlyWhenTheFolderExists) {
  char executable[4096] = {};
  // readlink adds no terminating null, so the buffer starts zeroed and its last byte is held back.
  ASSERT_GT(::readlink("/proc/self/exe", executable, sizeof executable - 1), 0);
  const std::string folder(executable, std::string(executable).find_last_of('/'));
  EXPECT_EQ(zk::report::clientLogPath(), folder + "/Logs/.log");

  const zk::test::TempDir dir;
  const std::string path = dir.file("Logs/.log");
  zk::report::writeClientLogTo(path, "Failed to perform request [%d]\n", 7);
  EXPECT_EQ(zk::test::fileSize(path), -1) << "the folder is never created";

  ASSERT_EQ(::mkdir(dir.file("Logs").c_str(), 0755), 0);
  // Same text as the message before the folder existed: matching the whole file below also shows
  // that the earlier one was dropped, not kept for later.
  zk::report::writeClientLogTo(path, "Failed to perform request [%d]\n", 7);
  zk::report::writeClientLogTo(path, "Failed to create CURL connection\n");
  // "[Y/M/D-h:m:s] " without leading zeros.
  const std::string stamp = R"(\[\d{4}/[1-9]\d?/[1-9]\d?-(0|[1-9]\d?):(0|[1-9]\d?):(0|[1-9]\d?)\] )";
  const std::regex expected(stamp + R"(Failed to perform request \[7\]\n)" + stamp +
                            R"(Failed to create CURL connection\n)");
  const std::string text = zk::test::readFile(path);
  EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

} // namespace
