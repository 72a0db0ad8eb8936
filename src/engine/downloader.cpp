#include "engine/downloader.h"

#include <cmath>
#include <cstring>
#include <easylogging++.h>

#include "engine/run_length.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace zk::engine {

int64_t DownloadInfo::getAverageSpeed() const { return downloadTime == 0 ? 0 : (downloadedSize / downloadTime) * 1000; }

CDownloader::CDownloader(std::string url_, std::string localPath_, std::string taskFilePath_, int threadCount_)
    : url(std::move(url_)), localPath(std::move(localPath_)), taskFilePath(std::move(taskFilePath_)),
      threadCount(threadCount_), slots(threadCount_), tasks(url, localPath, taskFilePath), threads(localPath),
      saver([this](const taskfile::TaskFileContent& content) {
        tasks.writeTaskFile(content, [this] { return threads.syncTargetFile(); });
      }) {
  info.tick = zk::platform::clock().tickCount();
  controlThread = std::thread([this] { downloaderThread(); });
}

CDownloader::~CDownloader() {
  stop();
  waitForControlThread();
}

std::string CDownloader::localFailure() const {
  if (const int error = threads.targetOpenError(); error != 0) {
    return "cannot open " + localPath + ": " + std::strerror(error);
  }
  return tasks.lackedRoom() ? tasks.roomShortfall() : std::string();
}

errorcode CDownloader::downloadInit() {
  if (threads.createThreads(threadCount) == 0) {
    const int error = threads.targetOpenError();
    LOG(INFO) << " [Error]: Cannot open " << localPath << ": " << std::strerror(error) << " (errno " << error << ")";
    return EC_OPEN_FILE_FAIL;
  }
  const errorcode result = tasks.loadDownloadTask();
  if (result != EC_SUCCESS) {
    LOG(INFO) << " [Error]: error to loadDownloadTask";
    return result;
  }
  // Bytes of an earlier, different download must not survive in the file.
  // The old task file goes first: had it stayed, a crash before the first
  // save of the new plan would let the next run resume it over the emptied
  // file and count the segments it calls finished as written.
  if (tasks.plannedAfresh()) {
    zk::platform::deleteFile(taskFilePath);
    threads.truncateTargetFile();
  }
  workStarted = false;
  return EC_SUCCESS;
}

void CDownloader::start() {
  int32_t expected = DOWNLOAD_WAIT;
  if (state.compare_exchange_strong(expected, DOWNLOAD_RUN)) threads.wakeControl();
}

void CDownloader::stop() {
  state = DOWNLOAD_STOP;
  threads.wakeControl();
}

void CDownloader::abandon() {
  threads.abandonAttempts();
  stop();
}

void CDownloader::waitForControlThread() {
  if (controlThread.joinable()) controlThread.join();
}

DownloadInfo CDownloader::getDownloadInfo() const {
  std::lock_guard lock(infoLock);
  return info;
}

void CDownloader::updateDownloadInfo() {
  const uint32_t now = zk::platform::clock().tickCount();
  const int64_t downloaded = tasks.getDownloadedSize();
  std::lock_guard lock(infoLock);
  if (now == info.tick) return;
  // Tick differences wrap like a system tick count.
  const auto elapsed = static_cast<int32_t>(now - info.tick);
  const int64_t contentLength = tasks.getContentLengthValue();
  info.downloadTime = tasks.addDownloadTime(elapsed);
  info.progress = contentLength == 0
                      ? 0.0
                      : std::trunc(static_cast<double>(downloaded) / static_cast<double>(contentLength) * 10000) / 100;
  info.requestTimes = tasks.getRequestTimes();
  info.tick = now;
  info.downloadedSize = downloaded;
}

void CDownloader::saveTaskFile(SaveMode mode) {
  // A table that was never filled (no size could be read) has nothing to
  // record; writing it would throw away the resume state of an earlier run.
  if (!tasks.tasks().empty()) saver.post(tasks.snapshot());
  if (mode == SaveMode::beforeReturning) saver.drain();
}

ServerAnswer CDownloader::lastFailedAnswer() const {
  std::lock_guard lock(infoLock);
  return lastFailure;
}

void CDownloader::dispatchWork() {
  const uint32_t now = zk::platform::clock().tickCount();
  while (tasks.hasWaitingTask() && threads.hasIdleThread()) {
    const int slot = slots.take(now);
    if (slot < 0) return;
    const CThread* worker = threads.nextIdleThread();
    const SegmentRun& last = worker->currentRun();
    const size_t length = runLength(last.history(), tasks.waitingCount(), static_cast<size_t>(threadCount));
    if (threads.dispatchRun(tasks.takeRun(length, last.lastHeld())) != 1) {
      slots.release(slot, ConnectionSlots::Outcome::noRequest, {}, now);
      return;
    }
    slotOf[worker] = slot;
  }
  // The free segments ran out: idle workers take over the unstarted ends of
  // the runs in flight, so the file's end does not wait on one connection.
  while (!tasks.hasWaitingTask() && threads.hasIdleThread()) {
    const int slot = slots.take(now);
    if (slot < 0) return;
    const CThread* worker = threads.nextIdleThread();
    if (threads.splitLongestRun() != 1) {
      slots.release(slot, ConnectionSlots::Outcome::noRequest, {}, now);
      return;
    }
    slotOf[worker] = slot;
  }
}

void CDownloader::reviewEndedAttempts(const std::vector<CThread*>& ended) {
  const uint32_t now = zk::platform::clock().tickCount();
  for (const CThread* worker : ended) {
    const auto held = slotOf.find(worker);
    if (held == slotOf.end()) continue;
    const int slot = held->second;
    slotOf.erase(held);
    const SegmentRun::AttemptEnd end = worker->currentRun().lastAttempt();
    using Outcome = ConnectionSlots::Outcome;
    const Outcome outcome = !end.requested ? Outcome::noRequest : end.bytes > 0 ? Outcome::delivered : Outcome::failed;
    slots.release(slot, outcome, end.answer, now);
    if (end.first == nullptr || outcome == Outcome::noRequest) continue;
    DownloadTask& task = *end.first;
    if (outcome == Outcome::delivered) {
      task.backoff.succeeded();
      task.retryWaits = false;
      continue;
    }
    {
      std::lock_guard lock(infoLock);
      lastFailure = end.answer;
    }
    if (task.isComplete()) continue;
    // Asking at once would get the same answer: the segment waits, and so
    // does the connection (connection_slots.h). Segments refused together
    // come back at different moments.
    if (task.backoff.failures() == 0) task.backoff = RetryBackoff(static_cast<uint64_t>(task.TaskId) * 7919 + now);
    const uint32_t wait = task.backoff.failed(end.answer.retryAfterMs);
    task.retryAt = now + wait;
    task.retryWaits = true;
    LOG(INFO) << " Task " << task.TaskId << " answered " << end.answer.describe() << ", asked again in " << wait
              << " ms";
  }
}

int CDownloader::downloaderThread() {
  int saves = 0;
  for (;;) {
    switch (state.load()) {
    case DOWNLOAD_WAIT: threads.waitForActivity(kRunPassMs); break;
    case DOWNLOAD_RUN: {
      if (const int error = threads.targetWriteError(); error != 0) {
        // A disk that refused bytes refuses the next ones too: asking the
        // server for them again would only load it. The download stops like
        // one stopped by its owner, so the resume state is saved for a run
        // after space is freed.
        LOG(INFO) << " [Error]: Cannot write " << localPath << ": " << std::strerror(error) << " (errno " << error
                  << "), the download stops";
        int32_t expected = DOWNLOAD_RUN;
        state.compare_exchange_strong(expected, DOWNLOAD_STOP);
        break;
      }
      if (getDownloadInfo().progress / 10 > saves) {
        ++saves;
        saveTaskFile(SaveMode::inBackground);
      }
      if (!tasks.hasUnfinishedTask() && !threads.hasBusyThread()) {
        // Only this thread may end a run, and only if the owner did not stop it meanwhile.
        int32_t expected = DOWNLOAD_RUN;
        state.compare_exchange_strong(expected, DOWNLOAD_STOP);
        zk::platform::clock().sleep(100);
        LOG(INFO) << " Download will stop";
        break;
      }
      workStarted = true;
      reviewEndedAttempts(threads.collectIdleThreads());
      const uint32_t now = zk::platform::clock().tickCount();
      tasks.requeueTasks(
          [now](const DownloadTask& task) { return task.retryWaits && static_cast<int32_t>(task.retryAt - now) > 0; });
      updateDownloadInfo();
      dispatchWork();
      threads.waitForActivity(kRunPassMs);
      break;
    }
    default:
      if (threads.hasBusyThread()) {
        // Each request ends with the task it is in, as a request for a
        // single task would; the rest of its run goes back to the table.
        for (DownloadTask* task : threads.cutRunsInFlight()) task->TaskStatus = TASK_TRIED;
        reviewEndedAttempts(threads.collectIdleThreads());
        tasks.requeueTasks();
        updateDownloadInfo();
        // The running attempts end by themselves within their time-outs;
        // each wakes this thread as it ends.
        threads.waitForActivity(kRunPassMs);
        break;
      }
      if (!tasks.allTasksFinished()) {
        LOG(INFO) << " Stopping Download,"
                  << "Mission Failed";
        saveTaskFile(SaveMode::beforeReturning);
      }
      threads.stopIdleThreads();
      updateDownloadInfo();
      LOG(INFO) << " Stopping Download,"
                << "Update DownloadInfo";
      saveTaskFile(SaveMode::beforeReturning);
      LOG(INFO) << " Download Stopped！";
      controlEnded = true;
      return 1;
    }
  }
}

} // namespace zk::engine
