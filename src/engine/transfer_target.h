// What a segment attempt's transfer needs from the worker it runs for: where
// the answer goes, the caches and the transfer thread of the download, and
// whether the download was given up. The download worker implements it; the
// transfer code (CLibcurlTool) knows the worker only through it.
//
// Threads: libcurl's callbacks call it from the thread that runs the
// transfer (the worker's own or the transfer loop's) while the worker waits.
#pragma once

#include <curl/curl.h>
#include <string>

namespace zk::engine {

class CurlTransferLoop;
class SegmentWriter;

class TransferTarget {
public:
  // Where the current attempt's answer goes.
  virtual SegmentWriter& segmentWriter() = 0;
  // The caches the attempts of this download share (null: none).
  virtual CURLSH* curlShare() const = 0;
  // The thread that runs the transfers of this download (null: the worker's own).
  virtual CurlTransferLoop* transferLoop() const = 0;
  // The download was given up: the current attempt ends at its next chunk.
  virtual bool abandoned() const = 0;
  // The version of the file the bytes on disk belong to, for If-Range;
  // empty when unknown.
  virtual std::string ifRange() const = 0;
  // The attempt goes on past its time limit: it carries the whole file from
  // a server without ranges, and the download still runs.
  virtual bool outlastsTimeLimit() const = 0;
  // Whether an answer of this download has come as a range (206), and the
  // note that one has.
  virtual bool rangesAnswered() const = 0;
  virtual void noteRangesAnswered() = 0;

protected:
  ~TransferTarget() = default;
};

} // namespace zk::engine
