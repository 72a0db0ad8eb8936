// The task file read back at resume: any bytes (a file cut short by a crash,
// or damaged on disk) give a content, and a content survives being written
// and read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/task_file.h"
#include "fuzz_check.h"

using zk::engine::taskfile::TaskFileContent;
using zk::engine::taskfile::TaskRecord;

namespace {

// The parser turns line ends of texts into "\n", as XML prescribes; a text
// with a carriage return cannot come back unchanged.
bool survivesXml(const std::string& text) { return text.find('\r') == std::string::npos; }

void checkSame(const TaskRecord& a, const TaskRecord& b) {
  ZK_FUZZ_CHECK(a.startPos == b.startPos && a.endPos == b.endPos && a.downloadedPos == b.downloadedPos);
  ZK_FUZZ_CHECK(a.taskStatus == b.taskStatus && a.taskId == b.taskId);
  if (survivesXml(a.remotePath)) ZK_FUZZ_CHECK(a.remotePath == b.remotePath);
  if (survivesXml(a.localPath)) ZK_FUZZ_CHECK(a.localPath == b.localPath);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TaskFileContent first = zk::engine::taskfile::parse(std::string(reinterpret_cast<const char*>(data), size));
  const TaskFileContent again = zk::engine::taskfile::parse(zk::engine::taskfile::render(first));
  ZK_FUZZ_CHECK(again.tasksCount == first.tasksCount);
  ZK_FUZZ_CHECK(again.contentLength == first.contentLength && again.downloadTime == first.downloadTime);
  if (survivesXml(first.validator)) ZK_FUZZ_CHECK(again.validator == first.validator);
  ZK_FUZZ_CHECK(again.tasks.size() == first.tasks.size());
  for (size_t i = 0; i < first.tasks.size(); ++i) checkSame(first.tasks[i], again.tasks[i]);
  return 0;
}
