// The download worker: its job is one HTTP attempt at its current task,
// writing into the target file of its pool.
#pragma once

#include <atomic>

#include "engine/curl_share.h"
#include "engine/curl_transfer_loop.h"
#include "engine/libcurl_tool.h"
#include "engine/segment_writer.h"
#include "engine/target_file.h"
#include "engine/thread.h"

namespace zk::engine {

class CDownloadThread final : public CThread {
public:
  CDownloadThread(std::mutex* writeLock, zk::platform::AutoResetEvent* attemptEnded, TargetFile* file,
                  const CurlShare* share, CurlTransferLoop* transfers, const std::atomic<bool>* abandoned);
  ~CDownloadThread() override;

  // One attempt: a complete task becomes finished without a request; any
  // other is fetched from its DownloadedPos to its end and becomes tried,
  // whatever the transfer's result; the next attempt judges completeness.
  int run() override;

  // Where the current attempt's answer goes; used by the libcurl callbacks.
  SegmentWriter& segmentWriter() { return writer; }
  // The caches the attempts of this download share (null: none).
  CURLSH* curlShare() const { return share != nullptr ? share->handle() : nullptr; }
  // The thread that runs the transfers of this download (null: the worker's own).
  CurlTransferLoop* transferLoop() const { return transfers; }
  // The download was given up: the current attempt ends at its next chunk.
  bool abandoned() const { return abandonedFlag->load(); }

private:
  TargetFile* file;
  const CurlShare* share;
  CurlTransferLoop* transfers;
  const std::atomic<bool>* abandonedFlag;
  SegmentWriter writer;
};

}  // namespace zk::engine
