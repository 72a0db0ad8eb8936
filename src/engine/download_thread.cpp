#include "engine/download_thread.h"

#include <ctime>

#include "engine/libcurl_tool.h"
#include "platform/clock.h"

namespace zk::engine {

CDownloadThread::CDownloadThread(zk::platform::Mutex* lock, zk::platform::AutoResetEvent* ended, TargetFile* targetFile,
                                 const zk::net::Share* curlShare, CurlTransferLoop* transferLoop,
                                 const std::atomic<bool>* abandoned, DownloadAnswers* downloadAnswers)
    : CThread(lock, ended), file_(targetFile), share_(curlShare), transfers_(transferLoop), abandonedFlag_(abandoned),
      answers_(downloadAnswers) {}

// The OS thread must end before this object's members go.
CDownloadThread::~CDownloadThread() { join(); }

int CDownloadThread::run() {
  SegmentRun& work = currentRun();
  CLibcurlTool tool; // a fresh handle per attempt; warm connections come from the share
  // A task that is complete already becomes finished without a request.
  DownloadTask* from = work.current();
  const DownloadTask::Part part = work.part();
  while (from != nullptr && from->partComplete(part)) {
    if (from->isComplete()) from->TaskStatus = TASK_FINISHED;
    from = work.advance();
  }
  if (from == nullptr) {
    for (DownloadTask* task : work.finish(0, 0, 0)) task->letGo();
    work.recordAttempt({});
    return 1;
  }
  const uint32_t began = zk::platform::clock().tickCount();
  writer_.begin(&work, file_, writeLock_, answers_);
  const std::string address = from->RemotePath;
  // A part that ends at a cut is asked for up to it; every other request
  // goes to the end of the run's last task.
  const DownloadTask* last = work.lastAssigned();
  const int64_t partEnd = last->partEnd(part);
  const int64_t upTo = partEnd == last->end ? last->endPos() : partEnd - 1;
  const CURLcode result = tool.httpDownloadContent(address, from->partNext(part), upTo, this);
  writer_.end();
  if (AnswerSignals::isRefusal(writer_.answerStatus())) answers_->signals.refused(writer_.answerStatus(), address);
  ServerAnswer answer{writer_.answerStatus(), std::nullopt, writer_.refusedBecause(), result};
  if (!writer_.retryAfter().empty()) answer.retryAfterMs = retryAfterMs(writer_.retryAfter(), std::time(nullptr));
  work.recordAttempt({true, writer_.bytesWritten(), writer_.covered(), from, std::move(answer)});
  const auto held = work.finish(writer_.bytesWritten(), zk::platform::clock().tickCount() - began, tool.roundTripUs());
  // One request, counted once, whatever its result; a task it did not
  // complete is tried again later, from where it stopped, unless another
  // request fetching its rest goes on with it.
  ++held.front()->RequestTimes;
  for (DownloadTask* task : held) task->letGo();
  return 1;
}

} // namespace zk::engine
