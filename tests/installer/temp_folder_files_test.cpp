// Files the installer keeps directly in the temporary folder, which others
// may write into (the trace of the configuration requests; the
// single-instance lock when there is no runtime folder), are never opened
// through a link someone else put there.
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config_fixture.h"
#include "platform/file_system.h"
#include "platform/single_instance.h"
#include "support/test_files.h"

namespace {

using TempFolderFiles = zk::configtest::ConfigServerTest;

const std::string kPrecious = "another program's data\n";

TEST_F(TempFolderFiles, AreNeverOpenedThroughALink) {
  const struct {
    const char* name;
    std::string path;
    std::function<void()> use;
  } files[] = {
      {"configuration trace", zk::installer::CConfigure::traceFilePath(),
       [] {
         zk::installer::CConfigure configuration(46, 1033, 102);
         configuration.GetDownloaderInfo();
       }},
      {"single-instance lock", zk::platform::SingleInstance(temp()).lockPath(),
       [this] {
         zk::platform::SingleInstance instance(temp());
         instance.acquire();
       }},
  };
  const std::string victim = dir_.file("victim");
  for (const auto& file : files) {
    for (const bool victimExists : {true, false}) {
      SCOPED_TRACE(std::string(file.name) + (victimExists ? ", link to a file" : ", link to no file yet"));
      ::unlink(victim.c_str());
      if (victimExists) {
        ASSERT_TRUE(zk::platform::writeFileAtomically(victim, kPrecious));
      }
      ::unlink(file.path.c_str());
      ASSERT_EQ(::symlink(victim.c_str(), file.path.c_str()), 0);

      file.use();
      if (victimExists) {
        EXPECT_EQ(zk::test::readFile(victim), kPrecious);
      } else {
        EXPECT_FALSE(zk::platform::fileExists(victim));
      }
    }
  }
}

} // namespace
