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
      review(tasks, threads.answers().signals, url), saver([this](const taskfile::TaskFileContent& content) {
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
  adoptPlan();
  workStarted = false;
  return EC_SUCCESS;
}

void CDownloader::start() {
  int32_t expected = DOWNLOAD_WAIT;
  if (state.compare_exchange_strong(expected, DOWNLOAD_RUN)) threads.wakeControl();
}

void CDownloader::stop() {
  threads.answers().stream.close();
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
  const zk::platform::MutexLock lock(infoLock);
  return info;
}

void CDownloader::updateDownloadInfo() {
  const uint32_t now = zk::platform::clock().tickCount();
  const int64_t downloaded = tasks.getDownloadedSize();
  const int64_t written = tasks.getWrittenSize();
  const zk::platform::MutexLock lock(infoLock);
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
  info.writtenSize = written;
}

void CDownloader::saveTaskFile(SaveMode mode) {
  // A table that was never filled (no size could be read) has nothing to
  // record; writing it would throw away the resume state of an earlier run.
  // Without ranges nothing can resume: only a finished download is recorded.
  const bool resumable = !threads.answers().stream.rangesRefused() || tasks.allTasksFinished();
  if (!tasks.tasks().empty() && resumable) saver.post(tasks.snapshot());
  if (mode == SaveMode::beforeReturning) saver.drain();
}

void CDownloader::stopBecause(EndReason reason) {
  endReason_ = reason;
  threads.answers().stream.close();
  int32_t expected = DOWNLOAD_RUN;
  state.compare_exchange_strong(expected, DOWNLOAD_STOP);
}

bool CDownloader::reviewPlan() {
  WholeFileStream& stream = threads.answers().stream;
  if (stream.rangesRefused()) {
    if (!noRangesNoted) {
      noRangesNoted = true;
      LOG(INFO) << " The server sends no ranges: one connection carries the whole file, and an interrupted "
                   "download cannot resume (the next run starts afresh)";
      // A resume would ask for ranges again: the record goes.
      saver.drain();
      zk::platform::deleteFile(taskFilePath);
    }
    tasks.markWrittenBefore(stream.reach());
  }
  switch (review.review(threads.hasBusyThread())) {
  case PlanReview::Step::goOn: return true;
  case PlanReview::Step::holdDispatch:
    // Each request ends with the task it is in.
    for (DownloadTask* task : threads.cutRunsInFlight()) task->TaskStatus = TASK_TRIED;
    return false;
  case PlanReview::Step::planAfresh: planAfresh(); return endReason_.load() == EndReason::none;
  case PlanReview::Step::sizesDisagree:
    otherSize_ = review.otherSize();
    stopBecause(EndReason::sizesDisagree);
    return false;
  case PlanReview::Step::dropIfRange:
    // No attempt is under way: the review judges only then.
    threads.answers().validator.clear();
    return true;
  }
  return true;
}

void CDownloader::planAfresh() {
  const int64_t before = tasks.getContentLengthValue();
  // No save of the old plan may land after the new one is begun.
  saver.drain();
  tasks.resetDownloadTask();
  const errorcode planned = tasks.planFromProbe();
  zk::platform::deleteFile(taskFilePath);
  threads.truncateTargetFile();
  threads.answers().stream.reset();
  adoptPlan();
  saves = 0;
  noRangesNoted = false;
  ++freshPlans_;
  LOG(INFO) << " The file changed on the server (" << before << " bytes planned, now " << tasks.lastProbe().length
            << "): the download starts afresh";
  if (planned != EC_SUCCESS) stopBecause(EndReason::planFailed);
}

void CDownloader::adoptPlan() {
  DownloadAnswers& answers = threads.answers();
  answers.validator = tasks.validator();
  if (tasks.lastProbe().rangesRefused) answers.stream.refuseRanges();
  plannedLength_ = tasks.getContentLengthValue();
  plannedTasks_ = static_cast<int64_t>(tasks.tasks().size());
}

ServerAnswer CDownloader::lastFailedAnswer() const {
  const zk::platform::MutexLock lock(infoLock);
  return lastFailure;
}

bool CDownloader::dispatchOnSlot(int slot, std::vector<DownloadTask*> run, uint32_t now) {
  const CThread* worker = threads.nextIdleThread();
  if (threads.dispatchRun(toCurrentTarget(std::move(run))) != 1) {
    slots.release(slot, ConnectionSlots::Outcome::noRequest, {}, now);
    return false;
  }
  slotOf[worker] = slot;
  return true;
}

void CDownloader::dispatchWork() {
  const uint32_t now = zk::platform::clock().tickCount();
  if (threads.answers().stream.rangesRefused()) {
    // One connection carries the whole file: nothing else is asked while a
    // request is under way.
    if (threads.hasBusyThread() || !tasks.hasWaitingTask() || !threads.hasIdleThread()) return;
    if (const int slot = slots.take(now); slot >= 0) dispatchOnSlot(slot, tasks.takeRun(tasks.waitingCount()), now);
    return;
  }
  while (tasks.hasWaitingTask() && threads.hasIdleThread()) {
    const int slot = slots.take(now);
    if (slot < 0) return;
    const CThread* worker = threads.nextIdleThread();
    const SegmentRun& last = worker->currentRun();
    const size_t length = runLength(last.history(), tasks.waitingCount(), static_cast<size_t>(threadCount));
    if (!dispatchOnSlot(slot, tasks.takeRun(length, last.lastHeld()), now)) return;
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
      const zk::platform::MutexLock lock(infoLock);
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

std::vector<DownloadTask*> CDownloader::toCurrentTarget(std::vector<DownloadTask*> run) const {
  // Every request goes to the current target (renewed when an expired one
  // refused); no worker holds these tasks yet.
  for (DownloadTask* task : run) task->RemotePath = tasks.getRemotePath();
  return run;
}

int CDownloader::downloaderThread() {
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
      if (reviewPlan()) dispatchWork();
      threads.waitForActivity(kRunPassMs);
      break;
    }
    default:
      threads.answers().stream.close();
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
