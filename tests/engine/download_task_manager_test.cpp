/*
 * Checks the table of segments behind a download: how a file is cut up, how its size is asked for,
 * and when a saved task file may be resumed. A table is built from an address, a target and a task
 * file; loading reads the task file, checks it against the server's size and the target on disk,
 * and plans afresh when it cannot be used. Segments are then handed out from the last to the
 * first. Several tests build more than one table over the same files, so what one leaves on disk
 * is what the next one finds.
 */
#include "engine/download_task_manager.h"

#include <gtest/gtest.h>

#include "engine/task_file.h"
#include "platform/file_system.h"
#include "support/fault_server.h"
#include "support/nginx_server.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace zk::engine {
namespace {

using zk::test::FaultPlan;
using zk::test::FaultServer;

struct Segment {
  int64_t start;
  // For the last segment this is the file's length, one past its last byte; for the others it is
  // the last byte itself.
  int64_t end;
};

TEST(TaskPlanning, SegmentsForSizesAroundTheBoundaries) {
  // The number of segments is the size divided by 1048576, rounded down but at least one, and the
  // last segment takes the rest. So 2097151 bytes stay in one piece, one byte more makes two, and
  // 3670016 bytes make three, the last of them 1572864 long.
  const struct {
    int64_t size;
    std::vector<Segment> segments;
  } cases[] = {
      {1, {{0, 1}}},
      {1048575, {{0, 1048575}}},
      {1048576, {{0, 1048576}}},
      {2097151, {{0, 2097151}}},
      {2097152, {{0, 1048575}, {1048576, 2097152}}},
      {3670016, {{0, 1048575}, {1048576, 2097151}, {2097152, 3670016}}},
  };
  FaultServer server("");
  zk::test::TempDir dir;
  for (const auto& c : cases) {
    server.setBody(std::string(static_cast<size_t>(c.size), 'x'));
    CDownloadTaskManager table(server.url(), dir.file("f"), dir.file("f.xml"));
    ASSERT_EQ(table.generateDownloadTask(), EC_SUCCESS) << c.size;
    EXPECT_EQ(table.getContentLengthValue(), c.size);
    EXPECT_EQ(table.getTasksCount(), static_cast<int32_t>(c.segments.size()));
    // Asserted, not expected, because the loop below indexes the tasks by the expected list.
    ASSERT_EQ(table.tasks().size(), c.segments.size()) << c.size;
    for (size_t i = 0; i < c.segments.size(); ++i) {
      const DownloadTask& task = *table.tasks()[i];
      // Ids count from one in file order, although the tasks are handed out from the other end.
      EXPECT_EQ(task.TaskId, static_cast<int32_t>(i + 1));
      EXPECT_EQ(task.StartPos, c.segments[i].start) << c.size << " task " << i + 1;
      EXPECT_EQ(task.endPos(), c.segments[i].end) << c.size << " task " << i + 1;
      EXPECT_EQ(task.written, 0);
      EXPECT_EQ(task.downloadedPos(), task.StartPos);
      EXPECT_EQ(task.TaskStatus, TASK_WAITING);
      EXPECT_EQ(task.RequestTimes, 0);
    }
    // A fresh table counts one byte per task, and the last segment goes out first.
    EXPECT_EQ(table.getDownloadedSize(), static_cast<int64_t>(c.segments.size()));
    EXPECT_EQ(table.takeTask()->TaskId, static_cast<int32_t>(c.segments.size()));
  }
}

// The task file's EndPos and DownloadedPos against the written length: every
// stored pair comes back as it was read, and a segment other than the last
// that stands at its EndPos has its last byte only when stored as finished.
TEST(TaskPositions, StoredFieldsAndWrittenLengthConvertBothWays) {
  // The last segment starts at twice SEGMENT_SIZE and so holds SEGMENT_SIZE + 5 bytes.
  const int64_t kLength = 3 * SEGMENT_SIZE + 5;
  // A segment other than the last ends on its last byte, so a position equal to EndPos leaves open
  // whether that byte was written: the difference is SEGMENT_SIZE - 1, and the finished flag adds
  // the missing one. The last segment ends one past its last byte, so there the position alone
  // decides and the flag is not needed.
  const struct {
    const char* name;
    bool last;
    int64_t startPos, endPos, downloadedPos;
    bool finished;
    int64_t written; // expected
    bool complete;   // expected
  } cases[] = {
      {"not begun", false, SEGMENT_SIZE, 2 * SEGMENT_SIZE - 1, SEGMENT_SIZE, false, 0, false},
      {"half", false, SEGMENT_SIZE, 2 * SEGMENT_SIZE - 1, SEGMENT_SIZE + 500, false, 500, false},
      {"at EndPos, tried", false, SEGMENT_SIZE, 2 * SEGMENT_SIZE - 1, 2 * SEGMENT_SIZE - 1, false, SEGMENT_SIZE - 1,
       false},
      {"at EndPos, finished", false, SEGMENT_SIZE, 2 * SEGMENT_SIZE - 1, 2 * SEGMENT_SIZE - 1, true, SEGMENT_SIZE,
       true},
      {"last, not begun", true, 2 * SEGMENT_SIZE, kLength, 2 * SEGMENT_SIZE, false, 0, false},
      {"last, one byte short", true, 2 * SEGMENT_SIZE, kLength, kLength - 1, false, SEGMENT_SIZE + 4, false},
      {"last, at EndPos, tried", true, 2 * SEGMENT_SIZE, kLength, kLength, false, SEGMENT_SIZE + 5, true},
      {"empty file", true, 0, 0, 0, false, 0, true},
  };
  for (const auto& c : cases) {
    DownloadTask task;
    // Set before the positions, since it decides whether EndPos counts as the last byte or as one
    // past it.
    task.lastSegment = c.last;
    task.setStoredPositions(c.startPos, c.endPos, c.downloadedPos, c.finished);
    EXPECT_EQ(task.written, c.written) << c.name;
    EXPECT_EQ(task.isComplete(), c.complete) << c.name;
    EXPECT_EQ(task.endPos(), c.endPos) << c.name;
    EXPECT_EQ(task.downloadedPos(), c.downloadedPos) << c.name;
    // A stream that reaches the end completes the segment, whatever it held.
    task.markWrittenBefore(kLength);
    EXPECT_TRUE(task.isComplete()) << c.name;
    // The stream's end lies at or past the end of the segment in each case, yet the position stops
    // at EndPos: progress is capped at the segment's own length.
    EXPECT_EQ(task.downloadedPos(), c.endPos) << c.name;
  }
}

TEST(SizeProbe, FollowsRedirectsAndRefusesWhatIsNotTheFile) {
  zk::test::TempDir www;
  zk::test::writeRandomFile(www.file("file.bin"), 5000, 1);
  zk::test::NginxOptions options;
  // The first two form a chain that ends in an absolute address, the third sends a relative one
  // that must be resolved against the request, and the last leads back to itself until following
  // it is given up.
  options.extraLocations =
      "location = /r1 { return 302 /r2; }\n"
      "location = /r2 { return 301 $scheme://127.0.0.1:$server_port/file.bin; }\n"
      "location = /rel { absolute_redirect off; return 302 file.bin; }\n"
      "location = /loop { return 302 /loop; }\n";
  zk::test::NginxServer nginx(www.path(), options);
  // A size of 0 stands for failure: an endless redirect has no file behind it, and the length of a
  // 404 page must not be taken for the file's.
  const struct {
    std::string path;
    int64_t size;
    std::string finalPath;
  } cases[] = {
      {"/file.bin", 5000, "/file.bin"},    {"/r1", 5000, "/file.bin"},
      {"/rel", 5000, "/file.bin"},         {"/loop", 0, "/loop"},
      {"/missing.bin", 0, "/missing.bin"},
  };
  for (const auto& c : cases) {
    CDownloadTaskManager table(nginx.url(c.path), www.file("out"), www.file("out.xml"));
    EXPECT_EQ(table.getContentLength(), c.size) << c.path;
    // After redirects the table holds the address that finally answered, not the one it was given.
    EXPECT_EQ(table.getRemotePath(), nginx.url(c.finalPath)) << c.path;
  }
  CDownloadTaskManager unreachable("http://127.0.0.1:1/file.bin", www.file("out"), www.file("out.xml"));
  EXPECT_EQ(unreachable.generateDownloadTask(), EC_GET_CONTENT_LENGTH_FAIL);
  EXPECT_TRUE(unreachable.tasks().empty());
}

// A task file of a 3.5 MiB download, partly done, that the table may resume.
class TaskFileLoading : public ::testing::Test {
protected:
  static constexpr int64_t kSize = 3670016;

  void SetUp() override {
    body = zk::test::randomBytes(kSize, 7);
    server = std::make_unique<FaultServer>(body);
    target = dir.file("setup.exe");
    taskFile = target + ".xml";
    saved.tasksCount = 3;
    saved.contentLength = kSize;
    saved.downloadTime = 900;
    // The first segment is finished, the second has 451424 of its bytes (1500000 - 1048576), and
    // the third has not begun. The target is cut to 1500000 bytes to match, because a position
    // beyond its end is rejected.
    saved.tasks = {{0, 1048575, 1048575, server->url(), target, TASK_FINISHED, 1, 1},
                   {1048576, 2097151, 1500000, server->url(), target, TASK_RUNNING, 2, 5},
                   {2097152, 3670016, 2097152, server->url(), target, TASK_TRIED, 3, 2}};
    // The target holds what the file says was written.
    zk::platform::writeFileAtomically(target, body.substr(0, 1500000));
  }

  // Parses and checks in two steps to get the verdict itself; loadDownloadTask would answer a
  // broken file by planning afresh and report success.
  errorcode check(const taskfile::TaskFileContent& content) {
    zk::platform::writeFileAtomically(taskFile, taskfile::render(content));
    CDownloadTaskManager table(server->url(), target, taskFile);
    table.parseTaskFile();
    return table.checkDownloadTask();
  }

  zk::test::TempDir dir;
  std::string body;
  std::unique_ptr<FaultServer> server;
  std::string target;
  std::string taskFile;
  taskfile::TaskFileContent saved;
};

TEST_F(TaskFileLoading, ResumesAValidFile) {
  zk::platform::writeFileAtomically(taskFile, taskfile::render(saved));
  CDownloadTaskManager table(server->url(), target, taskFile);
  ASSERT_EQ(table.loadDownloadTask(), EC_SUCCESS);
  EXPECT_FALSE(table.plannedAfresh());
  EXPECT_EQ(table.getDownloadTime(), 900);
  ASSERT_EQ(table.tasks().size(), 3u);
  // The next byte to ask for is the saved position, so nothing before it in this segment is
  // fetched again.
  EXPECT_EQ(table.tasks()[1]->next(), 1500000);
  // Requests are counted from zero in each table, while the download time goes on from the saved
  // 900.
  EXPECT_EQ(table.getRequestTimes(), 0);
  // Finished stays finished; a task saved running or tried is handed out again.
  EXPECT_TRUE(table.tasks()[0]->isComplete());
  // Handing out runs from the last id down and passes over the finished first segment, after which
  // nothing is left.
  EXPECT_EQ(table.takeTask()->TaskId, 3);
  EXPECT_EQ(table.takeTask()->TaskId, 2);
  EXPECT_EQ(table.takeTask(), nullptr);
}

TEST_F(TaskFileLoading, RejectsWhatWouldResumeIntoADamagedFile) {
  const struct {
    const char* name;
    // Each case spoils one thing in a copy of the valid content, so the verdict can be traced to
    // that change. A position of 2097152 in the second task is refused although it would amount to
    // a full segment: a full one is stored as EndPos together with the finished status.
    std::function<void(taskfile::TaskFileContent&)> change;
    errorcode expected;
  } cases[] = {
      {"unchanged", [](auto&) {}, EC_SUCCESS},
      {"last end one short", [](auto& c) { c.tasks[2].endPos = kSize - 1; }, EC_TASK_FILE_BROKEN},
      {"size changed", [](auto& c) { c.contentLength = kSize + 1; }, EC_CONTENT_LENGTH_CHANGED},
      {"start off its id", [](auto& c) { c.tasks[1].taskId = 3; }, EC_TASK_FILE_BROKEN},
      {"gap between tasks", [](auto& c) { c.tasks[0].endPos = 1048574; }, EC_TASK_FILE_BROKEN},
      {"task missing", [](auto& c) { c.tasks.pop_back(); }, EC_TASK_FILE_BROKEN},
      {"position before start", [](auto& c) { c.tasks[1].downloadedPos = 1048575; }, EC_TASK_FILE_BROKEN},
      {"position past end", [](auto& c) { c.tasks[2].downloadedPos = kSize + 1; }, EC_TASK_FILE_BROKEN},
      {"position one past a segment's last byte", [](auto& c) { c.tasks[1].downloadedPos = 2097152; },
       EC_TASK_FILE_BROKEN},
      {"finished but short", [](auto& c) { c.tasks[0].downloadedPos = 1048000; }, EC_TASK_FILE_BROKEN},
      {"more written than the target holds", [](auto& c) { c.tasks[1].downloadedPos = 1600000; }, EC_TASK_FILE_BROKEN},
      {"no tasks", [](auto& c) { c.tasks.clear(); }, EC_TASK_FILE_BROKEN},
      // Hand-edited numbers that no sum may be made of.
      {"end at the largest number", [](auto& c) { c.tasks[1].endPos = INT64_MAX; }, EC_TASK_FILE_BROKEN},
      {"end before start", [](auto& c) { c.tasks[1].endPos = 1048000; }, EC_TASK_FILE_BROKEN},
      {"a task after the last",
       [](auto& c) {
         // Starts beyond the file's 3670016 bytes, where no segment can lie.
         c.tasks.push_back({3670017, 3670017, 3670017, c.tasks[2].remotePath, c.tasks[2].localPath, TASK_TRIED, 4, 0});
       },
       EC_TASK_FILE_BROKEN},
  };
  for (const auto& c : cases) {
    taskfile::TaskFileContent content = saved;
    c.change(content);
    EXPECT_EQ(check(content), c.expected) << c.name;
  }
}

TEST_F(TaskFileLoading, PlansAfreshWhenTheFileIsUnusable) {
  // The third text is well formed but records a length of 100, which does not match the server's
  // 3670016.
  for (const std::string& text : {std::string("garbage"), std::string(""), taskfile::render([&] {
                                    auto c = saved;
                                    c.contentLength = 100;
                                    return c;
                                  }())}) {
    zk::platform::writeFileAtomically(taskFile, text);
    CDownloadTaskManager table(server->url(), target, taskFile);
    ASSERT_EQ(table.loadDownloadTask(), EC_SUCCESS);
    EXPECT_TRUE(table.plannedAfresh());
    EXPECT_EQ(table.getDownloadTime(), 0);
    EXPECT_EQ(table.getContentLengthValue(), kSize);
    // One byte for each of the three fresh tasks: none of the saved progress was carried over.
    EXPECT_EQ(table.getDownloadedSize(), 3);
  }
}

// A size request that fails says nothing about the file: the table asks once
// more and resumes; only when that fails too does loading fail, and then the
// task file and the bytes it records stay for a later try.
TEST_F(TaskFileLoading, ASizeRequestThatFailsKeepsTheResumeState) {
  const std::string savedText = taskfile::render(saved);
  zk::platform::writeFileAtomically(taskFile, savedText);

  FaultPlan onceFailing;
  // The first size request fails and the second is answered, which makes the two HEAD requests
  // counted below.
  onceFailing.failedHeads = 1;
  server->setPlan(onceFailing);
  // Starts the HEAD count at zero for this load.
  server->resetCounters();
  {
    CDownloadTaskManager table(server->url(), target, taskFile);
    ASSERT_EQ(table.loadDownloadTask(), EC_SUCCESS);
    EXPECT_FALSE(table.plannedAfresh());
    ASSERT_EQ(table.tasks().size(), 3u);
    EXPECT_EQ(table.tasks()[1]->next(), 1500000);
    EXPECT_EQ(server->headRequests(), 2);
  }

  FaultPlan twiceFailing;
  twiceFailing.failedHeads = 2;
  server->setPlan(twiceFailing);
  {
    CDownloadTaskManager table(server->url(), target, taskFile);
    EXPECT_EQ(table.loadDownloadTask(), EC_GET_CONTENT_LENGTH_FAIL);
    EXPECT_FALSE(table.plannedAfresh());
    EXPECT_TRUE(table.tasks().empty()) << "nothing left that a save could write";
  }
  // Both tables are gone by now, so this also shows that ending them did not touch the task file
  // or the target.
  EXPECT_EQ(zk::test::readFile(taskFile), savedText);
  EXPECT_EQ(zk::test::fileSize(target), 1500000);
}

// The task file records written bytes only once they are durable: when the
// flush fails, the file on disk stays as it was.
TEST_F(TaskFileLoading, ATaskFileIsWrittenOnlyAfterTheDataIsFlushed) {
  const std::string savedText = taskfile::render(saved);
  zk::platform::writeFileAtomically(taskFile, savedText);
  CDownloadTaskManager table(server->url(), target, taskFile);
  ASSERT_EQ(table.loadDownloadTask(), EC_SUCCESS);
  // Moves the second segment on by 100000 bytes, from 1500000 to 1600000, so a save that went
  // through would differ from the saved text.
  table.tasks()[1]->written = 1600000 - table.tasks()[1]->StartPos;

  int flushes = 0;
  // The save calls this to flush the data first. On false it gives up without a second attempt and
  // leaves the task file alone.
  table.saveDownloadTask([&] {
    ++flushes;
    return false;
  });
  EXPECT_EQ(flushes, 1);
  EXPECT_EQ(zk::test::readFile(taskFile), savedText);

  table.saveDownloadTask([] { return true; });
  // With the flush reported as done, the new position is stored; index 1 is the task with id 2.
  EXPECT_EQ(taskfile::parse(zk::test::readFile(taskFile)).tasks.at(1).downloadedPos, 1600000);
}

} // namespace

} // namespace zk::engine
