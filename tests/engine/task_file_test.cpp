/*
 * Checks the text form of a saved download from both sides: what render writes and what parse
 * makes of it. A round trip pins the element order and the values that come back. Hand-written
 * texts then show how parse treats foreign, damaged or extended input. Each case builds its own
 * content, so the tests share no state and can run in any order.
 */
#include "engine/task_file.h"

#include <gtest/gtest.h>

namespace zk::engine {
namespace {

using taskfile::TaskFileContent;

TEST(TaskFile, RendersElementsInOrderAndReadsThemBack) {
  TaskFileContent content;
  content.tasksCount = 2;
  content.contentLength = 2097152;
  content.downloadTime = 1234;
  // The initializers are positional: start, end, downloaded position, remote path, local path,
  // status, id, request count. Status precedes id, so the 3, 2, 2 ending the second task means
  // status 3, id 2, two requests.
  content.tasks.push_back({0, 1048575, 1048575, "http://h/f.exe", "/tmp/f.exe", 1, 1, 5});
  content.tasks.push_back({1048576, 2097152, 1500000, "http://h/f.exe", "/tmp/f.exe", 3, 2, 2});

  const std::string text = taskfile::render(content);
  // Searching backwards from position 0 can match only there, so this is a starts-with check. It
  // covers the header and the whole first task; the second task is checked through parse below.
  EXPECT_EQ(text.rfind("<TaskInfo>\n    <TasksCount>2</TasksCount>\n    <ContentLength>2097152</ContentLength>\n"
                       "    <DownloadTime>1234</DownloadTime>\n    <Task>\n        <StartPos>0</StartPos>\n"
                       "        <EndPos>1048575</EndPos>\n        <DownloadedPos>1048575</DownloadedPos>\n"
                       "        <RemotePath>http://h/f.exe</RemotePath>\n        <LocalPath>/tmp/f.exe</LocalPath>\n"
                       "        <TaskStatus>1</TaskStatus>\n        <TaskId>1</TaskId>\n"
                       "        <RequestTimes>5</RequestTimes>\n    </Task>\n",
                       0),
            0u)
      << text;

  const TaskFileContent back = taskfile::parse(text);
  EXPECT_EQ(back.tasksCount, 2);
  EXPECT_EQ(back.contentLength, 2097152);
  EXPECT_EQ(back.downloadTime, 1234);
  // Asserted, not expected, because the lines below index the vector.
  ASSERT_EQ(back.tasks.size(), 2u);
  EXPECT_EQ(back.tasks[1].startPos, 1048576);
  EXPECT_EQ(back.tasks[1].endPos, 2097152);
  EXPECT_EQ(back.tasks[1].downloadedPos, 1500000);
  EXPECT_EQ(back.tasks[1].remotePath, "http://h/f.exe");
  EXPECT_EQ(back.tasks[1].localPath, "/tmp/f.exe");
  EXPECT_EQ(back.tasks[1].taskStatus, 3);
  EXPECT_EQ(back.tasks[1].taskId, 2);
  // Attempts are counted per run: a saved count is not read back.
  EXPECT_EQ(back.tasks[0].requestTimes, 0);
}

TEST(TaskFile, ReadingIsLenient) {
  // The root has another name, TaskId comes before StartPos, and EndPos is no number: the task is
  // kept and only that field stays 0. The length of 5000000000 does not fit in 32 bits.
  const TaskFileContent content = taskfile::parse(
      "<Other><ContentLength>5000000000</ContentLength><Unknown>1</Unknown>"
      "<Task><TaskId>2</TaskId><EndPos>x</EndPos><StartPos>1048576</StartPos></Task></Other>");
  EXPECT_EQ(content.contentLength, 5000000000LL);
  ASSERT_EQ(content.tasks.size(), 1u);
  EXPECT_EQ(content.tasks[0].taskId, 2);
  EXPECT_EQ(content.tasks[0].startPos, 1048576);
  EXPECT_EQ(content.tasks[0].endPos, 0);
  EXPECT_EQ(content.tasks[0].remotePath, "");

  // An opened but never closed Task must not yield a half-filled entry.
  for (const char* broken : {"", "not xml", "<TaskInfo><Task>", "<?xml version=\"1.0\"?>"}) {
    const TaskFileContent empty = taskfile::parse(broken);
    EXPECT_EQ(empty.contentLength, 0) << broken;
    EXPECT_TRUE(empty.tasks.empty()) << broken;
  }
}

// The validator is an addition a reader that does not know it skips, as the
// current reader skips what it does not know: elements and attributes.
TEST(TaskFile, TheValidatorIsAnOptionalAdditionAndUnknownPartsAreSkipped) {
  TaskFileContent content;
  content.tasksCount = 1;
  content.contentLength = 1048575;
  content.tasks.push_back({0, 1048575, 4096, "http://h/f.exe", "/tmp/f.exe", 2, 1, 1});
  EXPECT_EQ(taskfile::render(content).find("Validator"), std::string::npos) << "none without a validator";

  // The quotes belong to the value and must survive the round trip.
  content.validator = "\"5f3a-100000\"";
  const std::string text = taskfile::render(content);
  EXPECT_NE(text.find("    <DownloadTime>0</DownloadTime>\n    <Validator>\"5f3a-100000\"</Validator>\n    <Task>"),
            std::string::npos)
      << text;
  EXPECT_EQ(taskfile::parse(text).validator, content.validator);

  // Hash stands between DownloadedPos and TaskStatus, so the status and id checks below show that
  // reading goes on after a skipped element.
  const TaskFileContent later = taskfile::parse(
      "<TaskInfo version=\"3\"><TasksCount>1</TasksCount><ContentLength>1048575</ContentLength>"
      "<Validator kind=\"date\">Sun, 03 Jan 2027 10:00:00 GMT</Validator><Checksum>ab</Checksum>"
      "<Task id=\"1\"><StartPos>0</StartPos><EndPos>1048575</EndPos><DownloadedPos>4096</DownloadedPos>"
      "<Hash>cd</Hash><TaskStatus>2</TaskStatus><TaskId>1</TaskId></Task></TaskInfo>");
  EXPECT_EQ(later.contentLength, 1048575);
  EXPECT_EQ(later.validator, "Sun, 03 Jan 2027 10:00:00 GMT");
  ASSERT_EQ(later.tasks.size(), 1u);
  EXPECT_EQ(later.tasks[0].downloadedPos, 4096);
  EXPECT_EQ(later.tasks[0].taskStatus, 2);
  EXPECT_EQ(later.tasks[0].taskId, 1);
}

} // namespace

} // namespace zk::engine
