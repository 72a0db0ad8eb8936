// A thin wrapper around one libcurl easy handle: the ranged GET of a segment
// attempt, the header request of the size probe, a bounded page fetch, and the
// log line for each libcurl result code. Protocols, TLS, proxy and time-outs
// are those of every request (net/policy.h); the options are set through the
// checked zk::net::Easy.
//
// Threads: a tool is used by one thread at a time; it lives for one attempt or
// one request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <curl/curl.h>
#include <string>

#include "net/easy.h"

namespace zk::engine {

class TransferTarget;

class CLibcurlTool {
public:
  CLibcurlTool();
  ~CLibcurlTool();
  CLibcurlTool(const CLibcurlTool&) = delete;
  CLibcurlTool& operator=(const CLibcurlTool&) = delete;

  // Fetches the bytes start..end of url into the current task of the worker
  // behind target.
  CURLcode httpDownloadContent(const std::string& url, int64_t start, int64_t end, TransferTarget* target);
  // Microseconds from sending the last request to its first answer byte:
  // what the request cost its connection in idle time (a round trip and the
  // server's own time); 0 without an answer.
  int64_t roundTripUs() const;
  // A GET of url whose first (rangeEnd - rangeStart) bytes land in buffer (no
  // range is sent); with headerOnly a header request whose header text lands
  // there instead.
  CURLcode sendRequest(const std::string& url, int64_t rangeStart, int64_t rangeEnd, bool headerOnly,
                       std::string& buffer);
  // The header text of a header request for url, at most kHeaderTextLimit
  // bytes (logged when the answer had more).
  CURLcode getHttpHeader(const std::string& url, std::string& buffer);
  // The header text of a GET of the first byte of url ("Range: bytes=0-0"),
  // for a server that refuses the header request; the body is not read
  // (a server that ignores the range would send the whole file).
  CURLcode getFirstByteHeader(const std::string& url, std::string& buffer);
  // A GET of a small file (a signature beside a download) with the same
  // protocol and TLS rules as the download itself. The body lands in body
  // while it holds at most limit bytes; once more arrives the transfer is
  // given up at once (tooLarge true, body cut), so an oversized answer is
  // never read whole. status is the HTTP status, 0 without an answer.
  CURLcode fetchSmallFile(const std::string& url, size_t limit, std::string& body, long& status, bool& tooLarge);

  // Content-delivery networks send long policy and cookie headers before
  // the size; no real header block comes near this.
  static constexpr size_t kHeaderTextLimit = 64 * 1024;

  // Writes the log line for a libcurl result code; only logs.
  static void figureError(CURLcode code);

private:
  CURLcode applyCommonOptions(const std::string& url);

  zk::net::Easy easy_;
};

} // namespace zk::engine
