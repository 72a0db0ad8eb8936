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
  CDownloadThread(std::mutex* writeLock, zk::platform::AutoResetEvent* attemptEnded, TargetFile* file,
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

  SegmentWriter& segmentWriter() override { return writer; }
  CURLSH* curlShare() const override { return share != nullptr ? share->handle() : nullptr; }
  CurlTransferLoop* transferLoop() const override { return transfers; }
  bool abandoned() const override { return abandonedFlag->load(); }
  std::string ifRange() const override { return answers->validator; }
  bool outlastsTimeLimit() const override { return writer.keepsStream() && answers->stream.open(); }

private:
  TargetFile* file;
  const zk::net::Share* share;
  CurlTransferLoop* transfers;
  const std::atomic<bool>* abandonedFlag;
  DownloadAnswers* answers;
  SegmentWriter writer;
};

} // namespace zk::engine
