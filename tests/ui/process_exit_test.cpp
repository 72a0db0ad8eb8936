/*
 * Runs endProcessNow in the child process of a gtest death test, then reads back in the parent
 * what reached the log file and the redirected standard output. Both files lie in a temporary
 * folder that the parent holds until the checks are done.
 */
#include "ui/process_exit.h"

#include <cstdio>
#include <easylogging++.h>
#include <gtest/gtest.h>
#include <iostream>

#include "support/temp_dir.h"
#include "support/test_files.h"

namespace {

TEST(EndProcessNow, FlushesTheLogAndStandardOutputThenEndsWithTheCode) {
  zk::test::TempDir folder;
  const std::string log = folder.file("diagnostic.log");
  const std::string out = folder.file("stdout.txt");
  // The block runs in the child, so the changed logger and the reopened stdout don't touch the
  // test process. A failed freopen ends with 4, which ExitedWithCode(7) rejects.
  EXPECT_EXIT(
      {
        el::Configurations configuration;
        configuration.setToDefault();
        configuration.setGlobally(el::ConfigurationType::ToStandardOutput, "false");
        configuration.setGlobally(el::ConfigurationType::ToFile, "true");
        configuration.setGlobally(el::ConfigurationType::Filename, log);
        configuration.setGlobally(el::ConfigurationType::Format, "%msg");
        // Lines stay in the stream's buffer until a flush.
        configuration.setGlobally(el::ConfigurationType::LogFlushThreshold, "1000");
        el::Loggers::reconfigureLogger("default", configuration);
        LOG(INFO) << "the last line";
        if (std::freopen(out.c_str(), "w", stdout) == nullptr) std::_Exit(4);
        std::printf("printed");
        std::cout << " and streamed";
        zk::ui::endProcessNow(7);
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_EQ(zk::test::readFile(log), "the last line\n");
  EXPECT_EQ(zk::test::readFile(out), "printed and streamed");
}

} // namespace
