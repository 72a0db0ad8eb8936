/*
 * Checks the task file's text format in both directions. A filled content object is rendered, the
 * beginning of the text is compared literally, and the same text is parsed back and compared field
 * by field. A second test feeds the parser odd or broken input, which must yield defaults instead
 * of an error.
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
  content.tasks.push_back({0, 1048575, 1048575, "http://h/f.exe", "/tmp/f.exe", 1, 1, 5});
  // Status 3 and id 2 differ here, so the read-back checks catch a swap of the two that the first
  // task, with 1 for both, would hide.
  content.tasks.push_back({1048576, 2097152, 1500000, "http://h/f.exe", "/tmp/f.exe", 3, 2, 2});

  const std::string text = taskfile::render(content);
  // rfind from position 0 tests for a prefix: header and first task are fixed to the letter,
  // whitespace included, while what follows is covered by parsing.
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
  const TaskFileContent content = taskfile::parse(
      "<Other><ContentLength>5000000000</ContentLength><Unknown>1</Unknown>"
      "<Task><TaskId>2</TaskId><EndPos>x</EndPos><StartPos>1048576</StartPos></Task></Other>");
  // Above the 32-bit range, so the length must be read as 64 bits; it also counts under an
  // unexpected root element.
  EXPECT_EQ(content.contentLength, 5000000000LL);
  ASSERT_EQ(content.tasks.size(), 1u);
  EXPECT_EQ(content.tasks[0].taskId, 2);
  EXPECT_EQ(content.tasks[0].startPos, 1048576);
  // An unreadable number leaves 0 in its field and does not discard the task.
  EXPECT_EQ(content.tasks[0].endPos, 0);
  EXPECT_EQ(content.tasks[0].remotePath, "");

  for (const char* broken : {"", "not xml", "<TaskInfo><Task>", "<?xml version=\"1.0\"?>"}) {
    // An unclosed Task must not show up as a half-filled entry.
    const TaskFileContent empty = taskfile::parse(broken);
    EXPECT_EQ(empty.contentLength, 0) << broken;
    EXPECT_TRUE(empty.tasks.empty()) << broken;
  }
}

} // namespace

} // namespace zk::engine
