#include "engine/download_task_manager.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <easylogging++.h>
#include <sys/stat.h>

#include "engine/retry_backoff.h"
#include "engine/task_file.h"
#include "platform/clock.h"
#include "platform/disk_space.h"
#include "platform/file_system.h"

namespace zk::engine {

CDownloadTaskManager::CDownloadTaskManager(std::string url, std::string localPath, std::string taskFilePath)
    : taskFilePath_(std::move(taskFilePath)), remotePath_(std::move(url)), localPath_(std::move(localPath)) {}

namespace {

// A failure that a later request may not meet: the server's own trouble, its
// load, or an answer cut off. A server (or proxy) that takes no connection,
// or does not answer within the time-outs, is told at once, as before.
bool worthAskingAgain(const ServerAnswer& answer) {
  if (answer.status >= 500 || answer.status == 429 || answer.status == 408) return true;
  if (answer.status != 0) return false;
  switch (answer.result) {
  case CURLE_GOT_NOTHING:
  case CURLE_RECV_ERROR:
  case CURLE_PARTIAL_FILE: return true;
  default: return false;
  }
}

// The numbers come from a file that may have been edited by hand: each task
// must start where the one before ended and end within the content, and only
// the last may end at the content length (no sum may overflow). A position
// outside its segment, or a segment called finished that is not, would
// resume into a damaged file.
bool recordsHold(const taskfile::TaskFileContent& content) {
  bool reachedEnd = false;
  int64_t next = 0;
  for (const taskfile::TaskRecord& task : content.tasks) {
    if (reachedEnd || task.startPos != (static_cast<int64_t>(task.taskId) - 1) * SEGMENT_SIZE || task.startPos != next)
      return false;
    if (task.endPos < task.startPos || task.endPos > content.contentLength) return false;
    if (task.downloadedPos < task.startPos || task.downloadedPos > task.endPos) return false;
    if (task.taskStatus == TASK_FINISHED && task.downloadedPos != task.endPos) return false;
    reachedEnd = task.endPos == content.contentLength;
    if (!reachedEnd) next = task.endPos + 1;
  }
  return reachedEnd;
}

} // namespace

int64_t CDownloadTaskManager::getContentLength() {
  auto& clock = zk::platform::clock();
  const uint32_t began = clock.tickCount();
  RetryBackoff backoff(began);
  for (;;) {
    probe_ = probeFrom(remotePath_);
    remotePath_ = probe_.address;
    if (probe_.length > 0 || probe_.empty) return probe_.length;
    probeFailure_ = probe_.answer;
    if (!worthAskingAgain(probe_.answer)) return 0;
    const uint32_t wait = backoff.failed(probe_.answer.retryAfterMs);
    if (clock.tickCount() - began + wait > probeRetryMs_) return 0;
    LOG(INFO) << " Size request answered " << probe_.answer.describe() << ", asked again in " << wait << " ms";
    clock.sleep(wait);
  }
}

ProbeResult CDownloadTaskManager::probeFrom(const std::string& url) const {
  ProbeResult probe = probeFile(url, kMaxRedirects);
  LOG(INFO) << " Get Contentlength = " << probe.length;
  return probe;
}

void CDownloadTaskManager::adoptProbe(const ProbeResult& probe) {
  probe_ = probe;
  remotePath_ = probe.address;
}

void CDownloadTaskManager::retarget(const std::string& address) {
  remotePath_ = address;
  for (const auto& task : allTasks_) {
    if (task->TaskStatus != TASK_RUNNING) task->RemotePath = address;
  }
}

// Bytes the target may grow to: the free space of its file system plus what
// it holds now (a fresh plan starts it again), the file system's size, and
// the largest size of the file systems it could go to instead; nothing when
// unmeasurable.
std::optional<CDownloadTaskManager::Room> CDownloadTaskManager::roomForTarget() const {
  const auto slash = localPath_.find_last_of('/');
  const auto space = zk::platform::diskSpace(slash == std::string::npos ? "." : localPath_.substr(0, slash + 1));
  if (!space) return std::nullopt;
  struct stat info {};
  const int64_t held = ::stat(localPath_.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
  const auto bounded = [](uint64_t bytes) { return static_cast<int64_t>(std::min<uint64_t>(bytes, INT64_MAX / 2)); };
  uint64_t largest = space->capacity;
  const char* home = std::getenv("HOME");
  for (const std::string& other : {std::string("/"), std::string(home != nullptr ? home : "/")}) {
    if (const auto elsewhere = zk::platform::diskSpace(other)) largest = std::max(largest, elsewhere->capacity);
  }
  return Room{bounded(space->available) + held, bounded(space->capacity), bounded(largest)};
}

errorcode CDownloadTaskManager::generateDownloadTask() {
  getContentLength();
  return planFromProbe();
}

errorcode CDownloadTaskManager::planFromProbe() {
  const int64_t length = probe_.length;
  if (length == 0) {
    LOG(INFO) << " [Error]: Get ContentLength Fail";
    return EC_GET_CONTENT_LENGTH_FAIL;
  }
  // The size comes from a header, which may name any number: one that the
  // disk cannot hold is refused before a segment is planned for it. Larger
  // than what is free, or than the whole file system (a small /tmp) while
  // another file system here would hold it, it is the disk that has no
  // room, which the user can mend by freeing space or downloading
  // elsewhere. Larger than every file system here, it is the server's
  // error.
  lackedRoom_ = false;
  roomShortfall_.clear();
  if (const auto room = roomForTarget(); room && length > room->free) {
    lackedRoom_ = length <= room->largest;
    roomShortfall_ =
        "Content length " + std::to_string(length) + " exceeds the free space " + std::to_string(room->free) +
        (length > room->capacity ? " and the size " + std::to_string(room->capacity) + " of the file system"
                                 : std::string());
    LOG(INFO) << " [Error]: " << roomShortfall_;
    return EC_GET_CONTENT_LENGTH_FAIL;
  }
  contentLength_ = length;
  validator_ = probe_.validator;
  const int64_t count = std::max<int64_t>(length / SEGMENT_SIZE, 1);
  tasksCount_ = static_cast<int32_t>(count);
  for (int64_t i = 1; i <= count; ++i) {
    auto task = std::make_unique<DownloadTask>();
    task->StartPos = (i - 1) * SEGMENT_SIZE;
    task->end = i < count ? i * SEGMENT_SIZE : length;
    task->TaskStatus = TASK_WAITING;
    task->RemotePath = remotePath_;
    task->LocalPath = localPath_;
    task->TaskId = static_cast<int32_t>(i);
    task->lastSegment = (i == count);
    task->contentLength = length;
    addTask(std::move(task));
  }
  plannedAfresh_ = true;
  return EC_SUCCESS;
}

errorcode CDownloadTaskManager::loadDownloadTask() {
  plannedAfresh_ = false;
  if (taskFileExists() && parseTaskFile() == EC_SUCCESS) {
    const errorcode checked = checkDownloadTask();
    if (checked == EC_SUCCESS) {
      // The stored address may be an expired redirect target, or one that
      // this run's choice of source did not pick: every task asks the
      // address this download was started with, as the probe just followed
      // it, so the content-delivery rules judge the address really asked.
      for (const auto& task : allTasks_) task->RemotePath = remotePath_;
      // A file without a validator resumes as it always did; from now on
      // the requests carry the one the server names.
      validator_ = probe_.validator;
      LOG(INFO) << " Load tasks from file success!";
      return EC_SUCCESS;
    }
    // When the server cannot say how big the file is, nothing shows that the
    // resume state is wrong: it stays, with the bytes it records, for a later
    // try, and this one fails as a fresh download without a size would.
    if (checked == EC_GET_CONTENT_LENGTH_FAIL) {
      LOG(INFO) << " [Error]: Get ContentLength Fail, task file kept";
      resetDownloadTask();
      return checked;
    }
  }
  LOG(INFO) << " taskinfo file error";
  resetDownloadTask();
  return generateDownloadTask();
}

void CDownloadTaskManager::saveDownloadTask(const std::function<bool()>& flushData) {
  writeTaskFile(snapshot(), flushData);
}

taskfile::TaskFileContent CDownloadTaskManager::snapshot() const {
  taskfile::TaskFileContent content;
  content.tasksCount = tasksCount_;
  content.contentLength = contentLength_;
  content.downloadTime = downloadTime_;
  content.validator = validator_;
  content.tasks.reserve(allTasks_.size());
  for (const auto& task : allTasks_) {
    // A segment counts as finished in the file only when its last byte is
    // known to be written.
    int32_t status = task->TaskStatus;
    if (status == TASK_FINISHED && !task->isComplete()) status = TASK_TRIED;
    content.tasks.push_back({task->StartPos, task->endPos(), task->downloadedPos(), task->RemotePath, task->LocalPath,
                             status, task->TaskId, task->RequestTimes});
  }
  return content;
}

void CDownloadTaskManager::writeTaskFile(const taskfile::TaskFileContent& content,
                                         const std::function<bool()>& flushData) const {
  if (flushData && !flushData()) {
    LOG(INFO) << " [Error]: Downloaded data not flushed, task file kept as it was";
    return;
  }
  zk::platform::writeFileAtomically(taskFilePath_, taskfile::render(content));
}

errorcode CDownloadTaskManager::parseTaskFile() {
  std::string text;
  zk::platform::readRegularFile(taskFilePath_, text);
  const taskfile::TaskFileContent content = taskfile::parse(text);
  tasksCount_ = content.tasksCount;
  contentLength_ = content.contentLength;
  downloadTime_ = content.downloadTime;
  validator_ = content.validator;
  // Out-of-range numbers are rejected by the check that follows the size
  // probe; until then the table stays empty.
  recordsBroken_ = !recordsHold(content);
  if (recordsBroken_) return EC_SUCCESS;
  for (const auto& record : content.tasks) {
    auto task = std::make_unique<DownloadTask>();
    task->lastSegment = (record.endPos == contentLength_);
    task->setStoredPositions(record.startPos, record.endPos, record.downloadedPos, record.taskStatus == TASK_FINISHED);
    task->RemotePath = record.remotePath;
    task->LocalPath = record.localPath;
    task->TaskStatus = record.taskStatus;
    task->TaskId = record.taskId;
    task->contentLength = contentLength_;
    addTask(std::move(task));
  }
  return EC_SUCCESS;
}

errorcode CDownloadTaskManager::checkDownloadTask() {
  // A request that brings no size says nothing about the file: it is asked
  // once more (unless the probe asks again by itself), as planning afresh
  // would, before the resume state counts as out of date.
  int64_t probed = getContentLength();
  if (probed == 0 && probeRetryMs_ == 0) probed = getContentLength();
  if (probed == 0) return EC_GET_CONTENT_LENGTH_FAIL;
  if (probed != contentLength_) return EC_CONTENT_LENGTH_CHANGED;
  // The same size may hold other bytes: a file republished between two
  // runs. Where both runs know the file's version, they must agree.
  if (!validator_.empty() && !probe_.validator.empty() && validator_ != probe_.validator) {
    LOG(INFO) << " The file changed on the server: version " << probe_.validator << ", the task file's " << validator_;
    return EC_CONTENT_LENGTH_CHANGED;
  }
  if (recordsBroken_) return EC_TASK_FILE_BROKEN;
  // The target file must still hold every byte the tasks count as written
  // (it may have been deleted or cut while the task file stayed).
  int64_t written = 0;
  for (const auto& task : allTasks_) {
    if (task->written > 0) written = std::max(written, task->next());
  }
  struct stat info {};
  const int64_t size = ::stat(localPath_.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
  return size >= written ? EC_SUCCESS : EC_TASK_FILE_BROKEN;
}

// A link in the task file's place counts as no task file; the first save
// replaces it.
bool CDownloadTaskManager::taskFileExists() const {
  std::string text;
  return zk::platform::readRegularFile(taskFilePath_, text);
}

void CDownloadTaskManager::resetDownloadTask() {
  clearTasks();
  validator_.clear();
  downloadTime_ = 0;
  contentLength_ = 0;
}

int64_t CDownloadTaskManager::addDownloadTime(int32_t ms) {
  downloadTime_ += ms;
  return downloadTime_;
}

} // namespace zk::engine
