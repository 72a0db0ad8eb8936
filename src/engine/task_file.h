// The task file: the XML record of a download's segments kept beside the
// target file so that an interrupted download resumes.
//
//   <TaskInfo>
//       <TasksCount>3</TasksCount>
//       <ContentLength>3670016</ContentLength>
//       <DownloadTime>1250</DownloadTime>
//       <Validator>"5f3a-38000f"</Validator>    (only when the server named one)
//       <Task>
//           <StartPos>0</StartPos> <EndPos>1048575</EndPos>
//           <DownloadedPos>524288</DownloadedPos> <RemotePath>...</RemotePath>
//           <LocalPath>...</LocalPath> <TaskStatus>2</TaskStatus>
//           <TaskId>1</TaskId> <RequestTimes>1</RequestTimes>
//       </Task> ...
//   </TaskInfo>
//
// The Validator (the file's ETag, else its Last-Modified date) is an
// addition: files without it load as before, and a reader that does not know
// it skips it like any unknown element.
//
// Plain values only, so the text can be made from a snapshot and parsed
// without touching a live task table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zk::engine::taskfile {

struct TaskRecord {
  int64_t startPos = 0;
  int64_t endPos = 0;
  int64_t downloadedPos = 0;
  std::string remotePath;
  std::string localPath;
  int32_t taskStatus = 0;
  int32_t taskId = 0;
  int32_t requestTimes = 0;
};

struct TaskFileContent {
  int32_t tasksCount = 0;
  int64_t contentLength = 0;
  int64_t downloadTime = 0;
  std::string validator; // empty: none recorded
  std::vector<TaskRecord> tasks;
};

// The document in tinyxml2's indented form, without an XML declaration.
std::string render(const TaskFileContent& content);

// Reads a document: the first element is the root, whatever its name; its
// children may come in any order and unknown ones are skipped; a missing or
// non-numeric value stays 0. RequestTimes is not read back. A text that is not
// XML, or has no root element, gives an empty content.
TaskFileContent parse(const std::string& text);

} // namespace zk::engine::taskfile
