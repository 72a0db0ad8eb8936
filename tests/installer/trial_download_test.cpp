// Carrying the address trial's bytes over: the trial file becomes the setup
// file and its task file names the setup file as every segment's target, so
// that the download resumes from it; an earlier download that resumes keeps
// its own bytes. The trial files are gone in every case.
#include <fstream>
#include <gtest/gtest.h>

#include "engine/download_task.h"
#include "engine/task_file.h"
#include "installer/trial_download.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace {

using zk::installer::adoptTrialDownload;
using zk::test::fileSize;
using zk::test::readFile;

void write(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::trunc | std::ios::binary) << content;
}

// A task file of two segments of a 3-byte-per-segment plan, the first done.
std::string taskFileFor(const std::string& localPath) {
  zk::engine::taskfile::TaskFileContent content;
  content.tasksCount = 2;
  content.contentLength = 6;
  content.tasks.push_back({0, 2, 3, "http://127.0.0.1:9/a", localPath, zk::engine::TASK_FINISHED, 1, 1});
  content.tasks.push_back({3, 6, 3, "http://127.0.0.1:9/a", localPath, zk::engine::TASK_TRIED, 2, 1});
  return zk::engine::taskfile::render(content);
}

TEST(TrialDownload, TheTrialsBytesBecomeTheSetupFileUnlessAnEarlierDownloadResumes) {
  const struct {
    const char* what;
    bool earlierTaskFile;  // an earlier download's task file is there
    bool earlierSetupFile; // an earlier setup file is there
    bool trialTaskFile;    // the trial recorded what it wrote
    bool adopted;
  } cases[] = {
      {"a fresh download", false, false, true, true},
      {"a setup file without a task file is replaced", false, true, true, true},
      {"an earlier download resumes", true, true, false, false},
      {"an earlier download resumes, the trial's bytes go", true, true, true, false},
      {"a trial without its task file is dropped", false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const zk::test::TempDir dir;
    const std::string trial = dir.file("temp1");
    const std::string trialTask = trial + ".xml";
    const std::string setup = dir.file("LumivoSetup5.0.0.0.exe");
    const std::string task = setup + ".xml";
    write(trial, "abc");
    if (c.trialTaskFile) write(trialTask, taskFileFor(trial));
    if (c.earlierSetupFile) write(setup, "earlier");
    if (c.earlierTaskFile) write(task, taskFileFor(setup));
    const std::string earlierTask = c.earlierTaskFile ? readFile(task) : std::string();

    EXPECT_EQ(adoptTrialDownload(trial, trialTask, setup, task), c.adopted);
    EXPECT_EQ(fileSize(trial), -1);
    EXPECT_EQ(fileSize(trialTask), -1);
    if (c.adopted) {
      EXPECT_EQ(readFile(setup), "abc");
      const zk::engine::taskfile::TaskFileContent content = zk::engine::taskfile::parse(readFile(task));
      ASSERT_EQ(content.tasks.size(), 2u);
      EXPECT_EQ(content.contentLength, 6);
      for (const auto& record : content.tasks) EXPECT_EQ(record.localPath, setup);
      EXPECT_EQ(content.tasks[0].downloadedPos, 3);
      EXPECT_EQ(content.tasks[0].taskStatus, zk::engine::TASK_FINISHED);
    } else {
      EXPECT_EQ(fileSize(setup), c.earlierSetupFile ? 7 : -1);
      EXPECT_EQ(c.earlierTaskFile ? readFile(task) : std::string(), earlierTask);
      if (!c.earlierTaskFile) {
        EXPECT_EQ(fileSize(task), -1);
      }
    }
  }
}

} // namespace
