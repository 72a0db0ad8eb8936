#include "engine/downloader.h"

#include <cmath>
#include <cstring>
#include <easylogging++.h>

#include "engine/run_length.h"
#include "platform/clock.h"
#include "platform/file_system.h"

namespace zk::engine {

int64_t DownloadInfo::getAverageSpeed() const { return downloadTime == 0 ? 0 : (downloadedSize / downloadTime) * 1000; }

CDownloader::CDownloader(std::string url, std::string localPath, std::string taskFilePath, int threadCount)
    : url_(std::move(url)), localPath_(std::move(localPath)), taskFilePath_(std::move(taskFilePath)),
      threadCount_(threadCount), slots_(threadCount_), tasks_(url_, localPath_, taskFilePath_), threads_(localPath_),
      review_(tasks_, threads_.answers().signals, url_), saver_([this](const taskfile::TaskFileContent& content) {
        tasks_.writeTaskFile(content, [this] { return threads_.syncTargetFile(); });
      }) {
  info_.tick = zk::platform::clock().tickCount();
  controlThread_ = std::thread([this] { downloaderThread(); });
}

CDownloader::~CDownloader() {
  stop();
  waitForControlThread();
}

std::string CDownloader::localFailure() const {
  if (const int error = threads_.targetOpenError(); error != 0) {
    return "cannot open " + localPath_ + ": " + std::strerror(error);
  }
  return tasks_.lackedRoom() ? tasks_.roomShortfall() : std::string();
}

errorcode CDownloader::downloadInit() {
  if (threads_.createThreads(threadCount_) == 0) {
    const int error = threads_.targetOpenError();
    LOG(INFO) << " [Error]: Cannot open " << localPath_ << ": " << std::strerror(error) << " (errno " << error << ")";
    return EC_OPEN_FILE_FAIL;
  }
  const errorcode result = tasks_.loadDownloadTask();
  if (result != EC_SUCCESS) {
    LOG(INFO) << " [Error]: error to loadDownloadTask";
    return result;
  }
  // Bytes of an earlier, different download must not survive in the file.
  // The old task file goes first: had it stayed, a crash before the first
  // save of the new plan would let the next run resume it over the emptied
  // file and count the segments it calls finished as written.
  if (tasks_.plannedAfresh()) {
    zk::platform::deleteFile(taskFilePath_);
    threads_.truncateTargetFile();
  }
  adoptPlan();
  workStarted_ = false;
  return EC_SUCCESS;
}

void CDownloader::start() {
  int32_t expected = DOWNLOAD_WAIT;
  if (state_.compare_exchange_strong(expected, DOWNLOAD_RUN)) threads_.wakeControl();
}

void CDownloader::stop() {
  threads_.answers().stream.close();
  state_ = DOWNLOAD_STOP;
  threads_.wakeControl();
}

void CDownloader::abandon() {
  threads_.abandonAttempts();
  stop();
}

void CDownloader::waitForControlThread() {
  if (controlThread_.joinable()) controlThread_.join();
}

DownloadInfo CDownloader::getDownloadInfo() const {
  const zk::platform::MutexLock lock(infoLock_);
  return info_;
}

void CDownloader::updateDownloadInfo() {
  const uint32_t now = zk::platform::clock().tickCount();
  const int64_t downloaded = tasks_.getDownloadedSize();
  const int64_t written = tasks_.getWrittenSize();
  const zk::platform::MutexLock lock(infoLock_);
  if (now == info_.tick) return;
  // Tick differences wrap like a system tick count.
  const auto elapsed = static_cast<int32_t>(now - info_.tick);
  const int64_t contentLength = tasks_.getContentLengthValue();
  info_.downloadTime = tasks_.addDownloadTime(elapsed);
  info_.progress = contentLength == 0
                       ? 0.0
                       : std::trunc(static_cast<double>(downloaded) / static_cast<double>(contentLength) * 10000) / 100;
  info_.requestTimes = tasks_.getRequestTimes();
  info_.tick = now;
  info_.downloadedSize = downloaded;
  info_.writtenSize = written;
}

void CDownloader::saveTaskFile(SaveMode mode) {
  // A table that was never filled (no size could be read) has nothing to
  // record; writing it would throw away the resume state of an earlier run.
  // Without ranges nothing can resume: only a finished download is recorded.
  const bool resumable = !threads_.answers().stream.rangesRefused() || tasks_.allTasksFinished();
  if (!tasks_.tasks().empty() && resumable) saver_.post(tasks_.snapshot());
  if (mode == SaveMode::beforeReturning) saver_.drain();
}

void CDownloader::stopBecause(EndReason reason) {
  endReason_ = reason;
  threads_.answers().stream.close();
  int32_t expected = DOWNLOAD_RUN;
  state_.compare_exchange_strong(expected, DOWNLOAD_STOP);
}

bool CDownloader::reviewPlan() {
  WholeFileStream& stream = threads_.answers().stream;
  if (stream.rangesRefused()) {
    if (!noRangesNoted_) {
      noRangesNoted_ = true;
      LOG(INFO) << " The server sends no ranges: one connection carries the whole file, and an interrupted "
                   "download cannot resume (the next run starts afresh)";
      // A resume would ask for ranges again: the record goes.
      saver_.drain();
      zk::platform::deleteFile(taskFilePath_);
    }
    tasks_.markWrittenBefore(stream.reach());
  }
  switch (review_.review(threads_.hasBusyThread())) {
  case PlanReview::Step::goOn: return true;
  case PlanReview::Step::holdDispatch:
    // Each request ends with the task it is in.
    for (DownloadTask* task : threads_.cutRunsInFlight()) task->TaskStatus = TASK_TRIED;
    return false;
  case PlanReview::Step::planAfresh: planAfresh(); return endReason_.load() == EndReason::none;
  case PlanReview::Step::sizesDisagree:
    otherSize_ = review_.otherSize();
    stopBecause(EndReason::sizesDisagree);
    return false;
  case PlanReview::Step::dropIfRange:
    // No attempt is under way: the review judges only then.
    threads_.answers().validator.clear();
    return true;
  }
  return true;
}

void CDownloader::planAfresh() {
  const int64_t before = tasks_.getContentLengthValue();
  // No save of the old plan may land after the new one is begun.
  saver_.drain();
  tasks_.resetDownloadTask();
  const errorcode planned = tasks_.planFromProbe();
  zk::platform::deleteFile(taskFilePath_);
  threads_.truncateTargetFile();
  threads_.answers().stream.reset();
  adoptPlan();
  saves_ = 0;
  noRangesNoted_ = false;
  ++freshPlans_;
  LOG(INFO) << " The file changed on the server (" << before << " bytes planned, now " << tasks_.lastProbe().length
            << "): the download starts afresh";
  if (planned != EC_SUCCESS) stopBecause(EndReason::planFailed);
}

void CDownloader::adoptPlan() {
  DownloadAnswers& answers = threads_.answers();
  answers.validator = tasks_.validator();
  if (tasks_.lastProbe().rangesRefused) answers.stream.refuseRanges();
  plannedLength_ = tasks_.getContentLengthValue();
  plannedTasks_ = static_cast<int64_t>(tasks_.tasks().size());
}

ServerAnswer CDownloader::lastFailedAnswer() const {
  const zk::platform::MutexLock lock(infoLock_);
  return lastFailure_;
}

bool CDownloader::dispatchOnSlot(int slot, std::vector<DownloadTask*> run, uint32_t now) {
  const CThread* worker = threads_.nextIdleThread();
  if (threads_.dispatchRun(toCurrentTarget(std::move(run))) != 1) {
    slots_.release(slot, ConnectionSlots::Outcome::noRequest, {}, now);
    return false;
  }
  slotOf_[worker] = slot;
  return true;
}

void CDownloader::dispatchWork() {
  const uint32_t now = zk::platform::clock().tickCount();
  if (threads_.answers().stream.rangesRefused()) {
    // One connection carries the whole file: nothing else is asked while a
    // request is under way.
    if (threads_.hasBusyThread() || !tasks_.hasWaitingTask() || !threads_.hasIdleThread()) return;
    if (const int slot = slots_.take(now); slot >= 0) dispatchOnSlot(slot, tasks_.takeRun(tasks_.waitingCount()), now);
    return;
  }
  while (tasks_.hasWaitingTask() && threads_.hasIdleThread()) {
    const int slot = slots_.take(now);
    if (slot < 0) return;
    const CThread* worker = threads_.nextIdleThread();
    const SegmentRun& last = worker->currentRun();
    const size_t length = runLength(last.history(), tasks_.waitingCount(), static_cast<size_t>(threadCount_));
    if (!dispatchOnSlot(slot, tasks_.takeRun(length, last.lastHeld()), now)) return;
  }
  // The free segments ran out: idle workers take over the unstarted ends of
  // the runs in flight, so the file's end does not wait on one connection;
  // once none is left, they take part of the task in flight that will
  // complete last: its second part, cut off, or its rest a second time
  // where its holder has stopped delivering (end_game.h).
  while (!tasks_.hasWaitingTask() && threads_.hasIdleThread()) {
    const int slot = slots_.take(now);
    if (slot < 0) return;
    const CThread* worker = threads_.nextIdleThread();
    if (threads_.splitLongestRun() != 1 && threads_.shareLastRest() != 1) {
      slots_.release(slot, ConnectionSlots::Outcome::noRequest, {}, now);
      return;
    }
    slotOf_[worker] = slot;
  }
}

void CDownloader::reviewEndedAttempts(const std::vector<CThread*>& ended) {
  const uint32_t now = zk::platform::clock().tickCount();
  for (const CThread* worker : ended) {
    const auto held = slotOf_.find(worker);
    if (held == slotOf_.end()) continue;
    const int slot = held->second;
    slotOf_.erase(held);
    const SegmentRun::AttemptEnd end = worker->currentRun().lastAttempt();
    using Outcome = ConnectionSlots::Outcome;
    // An attempt whose bytes another request brought first was stopped, not
    // refused: its connection delivered.
    const Outcome outcome = !end.requested                 ? Outcome::noRequest
                            : end.bytes > 0 || end.covered ? Outcome::delivered
                                                           : Outcome::failed;
    slots_.release(slot, outcome, end.answer, now);
    if (end.first == nullptr || outcome == Outcome::noRequest) continue;
    DownloadTask& task = *end.first;
    if (outcome == Outcome::delivered) {
      task.backoff.succeeded();
      task.retryWaits = false;
      continue;
    }
    {
      const zk::platform::MutexLock lock(infoLock_);
      lastFailure_ = end.answer;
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
  for (DownloadTask* task : run) task->RemotePath = tasks_.getRemotePath();
  return run;
}

int CDownloader::downloaderThread() {
  for (;;) {
    switch (state_.load()) {
    case DOWNLOAD_WAIT: threads_.waitForActivity(kRunPassMs); break;
    case DOWNLOAD_RUN: {
      if (const int error = threads_.targetWriteError(); error != 0) {
        // A disk that refused bytes refuses the next ones too: asking the
        // server for them again would only load it. The download stops like
        // one stopped by its owner, so the resume state is saved for a run
        // after space is freed.
        LOG(INFO) << " [Error]: Cannot write " << localPath_ << ": " << std::strerror(error) << " (errno " << error
                  << "), the download stops";
        int32_t expected = DOWNLOAD_RUN;
        state_.compare_exchange_strong(expected, DOWNLOAD_STOP);
        break;
      }
      if (getDownloadInfo().progress / 10 > saves_) {
        ++saves_;
        saveTaskFile(SaveMode::inBackground);
      }
      if (!tasks_.hasUnfinishedTask() && !threads_.hasBusyThread()) {
        // Only this thread may end a run, and only if the owner did not stop it meanwhile.
        int32_t expected = DOWNLOAD_RUN;
        state_.compare_exchange_strong(expected, DOWNLOAD_STOP);
        zk::platform::clock().sleep(100);
        LOG(INFO) << " Download will stop";
        break;
      }
      workStarted_ = true;
      reviewEndedAttempts(threads_.collectIdleThreads());
      const uint32_t now = zk::platform::clock().tickCount();
      tasks_.requeueTasks(
          [now](const DownloadTask& task) { return task.retryWaits && static_cast<int32_t>(task.retryAt - now) > 0; });
      updateDownloadInfo();
      if (reviewPlan()) dispatchWork();
      threads_.waitForActivity(kRunPassMs);
      break;
    }
    default:
      threads_.answers().stream.close();
      if (threads_.hasBusyThread()) {
        // Each request ends with the task it is in, as a request for a
        // single task would; the rest of its run goes back to the table.
        for (DownloadTask* task : threads_.cutRunsInFlight()) task->TaskStatus = TASK_TRIED;
        reviewEndedAttempts(threads_.collectIdleThreads());
        tasks_.requeueTasks();
        updateDownloadInfo();
        // The running attempts end by themselves within their time-outs;
        // each wakes this thread as it ends.
        threads_.waitForActivity(kRunPassMs);
        break;
      }
      if (!tasks_.allTasksFinished()) {
        LOG(INFO) << " Stopping Download,"
                  << "Mission Failed";
        saveTaskFile(SaveMode::beforeReturning);
      }
      threads_.stopIdleThreads();
      updateDownloadInfo();
      LOG(INFO) << " Stopping Download,"
                << "Update DownloadInfo";
      saveTaskFile(SaveMode::beforeReturning);
      LOG(INFO) << " Download Stopped！";
      controlEnded_ = true;
      return 1;
    }
  }
}

} // namespace zk::engine
