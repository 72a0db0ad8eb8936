// Interrupted downloads resume from the task file into a byte-identical file.
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <thread>

#include "download_run.h"
#include "engine/task_file.h"
#include "platform/file_system.h"
#include "support/child_process.h"
#include "support/eventually.h"
#include "support/fault_server.h"
#include "support/nginx_server.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace zk::engine {
namespace {

TEST(ResumeAfterKill, KilledFetchResumesIntoAByteIdenticalFile) {
  zk::test::TempDir www;
  zk::test::TempDir out;
  const int64_t size = 16LL * 1048576 + 4321;
  ASSERT_TRUE(zk::platform::createFolders(www.file("slow")));
  zk::test::writeRandomFile(www.file("slow/f.bin"), size, 21);
  zk::test::NginxOptions options;
  options.extraLocations = "location /slow/ { limit_rate 128k; }\n";
  zk::test::NginxServer nginx(www.path(), options);
  const std::string url = nginx.url("slow/f.bin");
  const std::string target = out.file("f.bin");

  std::mt19937 random(12345);
  int kills = 0;
  for (int run = 0; run < 6; ++run) {
    const bool hadTaskFile = zk::platform::fileExists(target + ".xml");
    const std::string log = out.file("run" + std::to_string(run) + ".log");
    zk::test::ChildProcess fetch({ZK_FETCH_PATH, url, target, "--log", log});
    // A run that finds a task file is killed only once its log says what it
    // made of the file: a slow start (a sanitizer build, a busy machine) must
    // not be killed before it got that far and then taken for a fresh start.
    if (hadTaskFile) {
      zk::test::eventually([&] {
        const std::string text = zk::test::readFile(log);
        return text.find("Load tasks from file success!") != std::string::npos ||
               text.find("taskinfo file error") != std::string::npos || !fetch.running();
      });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150 + random() % 250));
    if (fetch.running()) {
      ::kill(fetch.pid(), SIGKILL);
      ++kills;
    }
    fetch.wait();
    // Every run after the first resumes; none starts from scratch.
    if (hadTaskFile) {
      EXPECT_NE(zk::test::readFile(log).find("Load tasks from file success!"), std::string::npos) << "run " << run;
    }
  }
  EXPECT_GE(kills, 5);
  EXPECT_EQ(zk::test::runProgram({ZK_FETCH_PATH, url, target}), 0);
  EXPECT_EQ(zk::test::md5OfFile(target), zk::test::md5OfFile(www.file("slow/f.bin")));
}

// A segment whose transfer was cut right before its last byte is not
// finished: after a resume the engine asks for that byte again.
TEST(ResumeAfterKill, SegmentOneByteShortIsCompletedAfterResume) {
  zk::test::TempDir out;
  const std::string body = zk::test::randomBytes(3 * 1048576 + 99, 4);
  zk::test::FaultServer server(body);
  const std::string target = out.file("f");

  // All bytes but the last one of segment 1 are in the file; the task file
  // says what the engine knew when it was interrupted.
  std::string partial = body;
  partial[1048575] = '\0';
  ASSERT_TRUE(zk::platform::writeFileAtomically(target, partial));
  taskfile::TaskFileContent saved;
  saved.tasksCount = 3;
  saved.contentLength = static_cast<int64_t>(body.size());
  saved.tasks = {{0, 1048575, 1048575, server.url(), target, TASK_TRIED, 1, 1},
                 {1048576, 2097151, 2097151, server.url(), target, TASK_FINISHED, 2, 1},
                 {2097152, 3145827, 3145827, server.url(), target, TASK_FINISHED, 3, 1}};
  ASSERT_TRUE(zk::platform::writeFileAtomically(target + ".xml", taskfile::render(saved)));

  const auto outcome = zk::test::runDownload(server.url(), target);
  EXPECT_TRUE(outcome.complete);
  EXPECT_EQ(zk::test::md5OfFile(target), zk::test::md5Of(body));
  std::vector<std::string> ranges;
  for (const auto& request : server.requestLog()) {
    if (request.method == "GET") ranges.push_back(request.range);
  }
  EXPECT_EQ(ranges, std::vector<std::string>{"bytes=1048575-1048575"});
}

// The task file keeps the address each task was saved with. That may be an
// expired redirect target, or an address this run's choice of source passed
// over: a resumed download asks the address it was started with.
TEST(ResumeAfterKill, ResumedTasksAskTheAddressOfThisRun) {
  zk::test::TempDir out;
  const std::string body = zk::test::randomBytes(3 * 1048576 + 99, 5);
  zk::test::FaultServer earlier(body);
  zk::test::FaultServer now(body);
  const std::string target = out.file("f");

  const int64_t reached = 1048576 + 1000;
  ASSERT_TRUE(zk::platform::writeFileAtomically(target, body.substr(0, static_cast<size_t>(reached))));
  taskfile::TaskFileContent saved;
  saved.tasksCount = 3;
  saved.contentLength = static_cast<int64_t>(body.size());
  saved.tasks = {{0, 1048575, 1048575, earlier.url(), target, TASK_FINISHED, 1, 1},
                 {1048576, 2097151, reached, earlier.url(), target, TASK_TRIED, 2, 1},
                 {2097152, 3145827, 2097152, earlier.url(), target, TASK_WAITING, 3, 0}};
  ASSERT_TRUE(zk::platform::writeFileAtomically(target + ".xml", taskfile::render(saved)));

  const auto outcome = zk::test::runDownload(now.url(), target);
  EXPECT_TRUE(outcome.complete);
  EXPECT_EQ(zk::test::md5OfFile(target), zk::test::md5Of(body));
  EXPECT_EQ(earlier.requests(), 0);
  std::vector<std::string> ranges;
  for (const auto& request : now.requestLog()) {
    if (request.method == "GET") ranges.push_back(request.range);
  }
  std::sort(ranges.begin(), ranges.end());
  EXPECT_EQ(ranges, (std::vector<std::string>{"bytes=1049576-2097151", "bytes=2097152-3145827"}));
  // The task file keeps its format and now names this run's address.
  for (const auto& task : taskfile::parse(zk::test::readFile(target + ".xml")).tasks) {
    EXPECT_EQ(task.remotePath, now.url());
  }
}

} // namespace

} // namespace zk::engine
