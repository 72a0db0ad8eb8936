// The download worker: its job is one HTTP attempt at its current task,
// writing into the target file of its pool.
#pragma once

#include <atomic>

#include "engine/download_answers.h"
#include "engine/segment_writer.h"
#include "engine/target_file.h"
#include "engine/thread.h"
#include "engine/transfer_target.h"
#include "net/share.h"

namespace zk::engine {

class CDownloadThread final : public CThread, public TransferTarget {
public:
  CDownloadThread(zk::platform::Mutex* writeLock, zk::platform::AutoResetEvent* attemptEnded, TargetFile* file,
                  const zk::net::Share* share, CurlTransferLoop* transfers, const std::atomic<bool>* abandoned,
                  DownloadAnswers* answers);
  ~CDownloadThread() override;

  // One attempt at the current run: tasks that are complete already become
  // finished without a request; the rest are fetched with one request, from
  // the first one's next unwritten byte to the last one's end. Each task the
  // answer completes becomes finished, every other one tried, whatever the
  // transfer's result. A refusal from the address asked is reported to the
  // download (answer_signals.h).
  int run() override;

  SegmentWriter& segmentWriter() override { return writer_; }
  CURLSH* curlShare() const override { return share_ != nullptr ? share_->handle() : nullptr; }
  CurlTransferLoop* transferLoop() const override { return transfers_; }
  bool abandoned() const override { return abandonedFlag_->load(); }
  std::string ifRange() const override { return answers_->validator; }
  bool outlastsTimeLimit() const override { return writer_.keepsStream() && answers_->stream.open(); }
  bool rangesAnswered() const override { return answers_->rangesAnswered.load(); }
  void noteRangesAnswered() override { answers_->rangesAnswered = true; }

private:
  TargetFile* file_;
  const zk::net::Share* share_;
  CurlTransferLoop* transfers_;
  const std::atomic<bool>* abandonedFlag_;
  DownloadAnswers* answers_;
  SegmentWriter writer_;
};

} // namespace zk::engine
