#include "engine/libcurl_tool.h"

#include <algorithm>
#include <easylogging++.h>
#include <string_view>

#include "engine/curl_transfer_loop.h"
#include "engine/segment_writer.h"
#include "engine/transfer_target.h"
#include "net/policy.h"
#include "net/string_list.h"
#include "platform/clock.h"

namespace zk::engine {

namespace {

constexpr const char* kUserAgentHeader =
    "User-Agent:Mozilla/5.0 (Windows NT 6.1; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/62.0.3202.75 Safari/537.36";

// Every attempt is short: the next one continues where this one stopped.
constexpr uint32_t kTransferTimeoutMs = 10000;
constexpr uint32_t kConnectTimeoutMs = 3000;
constexpr long kSharedConnections = 64;
// The receive buffer of a segment transfer: how much libcurl asks the socket
// for at once. With libcurl's 16 KiB a fast connection costs a read and a
// poll per 16 KiB, on the one thread that runs every transfer; 1 GiB from a
// local server took 0.81 s against 0.63 s with 256 KiB. 512 KiB and 1 MiB
// read a little faster still but cost 2 and 7 MiB more memory for ten workers.
// libcurl goes on reading a socket as long as it has data, many buffers in
// one go, so with a large buffer one fast answer keeps the transfer thread
// from the others for megabytes. Against a server that ignores ranges that
// costs bytes: every request gets all of the file, the answers after the
// first are refused at their first bytes, and the longer they wait for it
// the more the server has pushed into their sockets (a 64 MiB file, nine such
// answers: 11 MB sent for each in some runs instead of 4). So the large
// buffer waits until an answer of the download has come as a range.
constexpr long kReceiveBufferBytes = 256 * 1024;

// Context of the two bounded callbacks. It does not own the string, and both must outlive the
// transfer, so callers keep it on the stack around perform.
struct BoundedText {
  std::string* text;
  size_t limit;
  bool cut = false; // more arrived than the limit kept
};

// Keeps at most `limit` bytes but takes every chunk, so the request runs on.
size_t headerWriteFunc(char* data, size_t size, size_t nmemb, void* context) {
  auto* target = static_cast<BoundedText*>(context);
  const size_t bytes = size * nmemb;
  // The test before the subtraction keeps the unsigned result from wrapping. With a limit of
  // 65536, 65000 bytes held and a chunk of 1000, room is 536: 464 bytes are dropped and cut
  // becomes true.
  const size_t room = target->limit > target->text->size() ? target->limit - target->text->size() : 0;
  target->text->append(data, std::min(bytes, room));
  // Once set, cut stays set. Text that fills the limit exactly does not set it.
  target->cut = target->cut || bytes > room;
  return bytes;
}

// Like headerWriteFunc, but a chunk past the limit ends the transfer.
size_t boundedBodyFunc(char* data, size_t size, size_t nmemb, void* context) {
  const size_t bytes = headerWriteFunc(data, size, nmemb, context);
  // The part of the chunk that still fitted has been kept by now; returning 0 makes libcurl end
  // with CURLE_WRITE_ERROR.
  return static_cast<BoundedText*>(context)->cut ? 0 : bytes;
}

// Takes one byte of body at most: the first byte of a probe. More ends the
// transfer; the header text is all that is wanted.
size_t firstByteFunc(char*, size_t size, size_t nmemb, void* context) {
  auto* taken = static_cast<size_t*>(context);
  *taken += size * nmemb;
  return *taken <= 1 ? size * nmemb : 0;
}

size_t segmentHeaderFunc(char* data, size_t size, size_t nmemb, void* context) {
  auto* target = static_cast<TransferTarget*>(context);
  // libcurl's header data is not null-terminated, so the length has to travel with the pointer.
  target->segmentWriter().onHeaderLine(std::string_view(data, size * nmemb));
  return size * nmemb;
}

// libcurl's write callback of a segment attempt; context is the worker.
size_t downloadFunc(char* data, size_t size, size_t nmemb, void* context) {
  auto* target = static_cast<TransferTarget*>(context);
  // Taking nothing ends the transfer; the writer keeps what it already took.
  if (target->abandoned()) return 0;
  // The writer's count goes back unchanged, so the writer too can end the transfer by reporting
  // less than it was given.
  return target->segmentWriter().onBodyChunk(data, size * nmemb);
}

} // namespace

CLibcurlTool::CLibcurlTool() = default;

CLibcurlTool::~CLibcurlTool() = default;

// Every request function here goes through this before it performs, so policy, time-outs and
// address are set the same way for all. The address is set only if the policy was accepted.
CURLcode CLibcurlTool::applyCommonOptions(const std::string& url) {
  CURLcode code = zk::net::applyPolicy(easy_, {kConnectTimeoutMs, kTransferTimeoutMs});
  if (code == CURLE_OK) code = zk::net::setAddress(easy_, url);
  return code;
}

CURLcode CLibcurlTool::httpDownloadContent(const std::string& url, int64_t start, int64_t end, TransferTarget* target) {
  if (easy_.get() == nullptr) return CURLE_FAILED_INIT;
  const std::string range = std::to_string(start) + "-" + std::to_string(end);
  LOG(INFO) << " Request Range: " << range;

  zk::net::StringList headers;
  headers.append(kUserAgentHeader);
  // The bytes on disk belong to this version of the file: a server that has
  // another one answers with all of it (200) instead of the range.
  const std::string version = target->ifRange();
  if (!version.empty()) headers.append(("If-Range: " + version).c_str());
  CurlTransferLoop* loop = target->transferLoop();
  // With the transfer loop, the attempt's time limit is the loop's, so that
  // the one answer that carries the whole file from a server without ranges
  // may outlast it.
  const bool loopLimits = loop != nullptr && loop->usable();
  CURLcode code = easy_.set(CURLOPT_HTTPHEADER, headers.get());
  if (code == CURLE_OK) {
    code = zk::net::applyPolicy(easy_, {kConnectTimeoutMs, loopLimits ? 0 : kTransferTimeoutMs});
  }
  if (code == CURLE_OK) code = zk::net::setAddress(easy_, url);
  if (code == CURLE_OK) code = easy_.set(CURLOPT_RANGE, range.c_str());
  if (code == CURLE_OK && target->rangesAnswered()) code = easy_.set(CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
  if (code == CURLE_OK) code = easy_.set(CURLOPT_WRITEFUNCTION, downloadFunc);
  if (code == CURLE_OK) code = easy_.set(CURLOPT_WRITEDATA, target);
  // The status line and Content-Range tell where the body belongs.
  if (code == CURLE_OK) code = easy_.set(CURLOPT_HEADERFUNCTION, segmentHeaderFunc);
  if (code == CURLE_OK) code = easy_.set(CURLOPT_HEADERDATA, target);
  if (code == CURLE_OK && target->curlShare() != nullptr) {
    code = easy_.set(CURLOPT_SHARE, target->curlShare());
    // Keep a warm connection for every worker, not libcurl's default five.
    if (code == CURLE_OK) code = easy_.set(CURLOPT_MAXCONNECTS, kSharedConnections);
  }
  if (code != CURLE_OK) {
    figureError(code);
    return code;
  }
  if (loopLimits) {
    code = loop->perform(easy_, {zk::platform::clock().realDuration(kTransferTimeoutMs),
                                 [target] { return target->outlastsTimeLimit(); },
                                 [target] { return target->segmentWriter().coveredAfterAnswer(); }});
  } else {
    code = loop != nullptr ? loop->perform(easy_) : easy_.perform();
  }
  if (target->segmentWriter().answerStatus() == 206) target->noteRangesAnswered();
  if (code != CURLE_OK) figureError(code);
  return code;
}

int64_t CLibcurlTool::roundTripUs() const {
  curl_off_t sent = 0, answered = 0;
  if (easy_.get() == nullptr || curl_easy_getinfo(easy_.get(), CURLINFO_PRETRANSFER_TIME_T, &sent) != CURLE_OK ||
      curl_easy_getinfo(easy_.get(), CURLINFO_STARTTRANSFER_TIME_T, &answered) != CURLE_OK) {
    return 0;
  }
  return answered > sent ? static_cast<int64_t>(answered - sent) : 0;
}

CURLcode CLibcurlTool::sendRequest(const std::string& url, int64_t rangeStart, int64_t rangeEnd, bool headerOnly,
                                   std::string& buffer) {
  // Cleared first because bytes already in the buffer would count against the limit.
  buffer.clear();
  if (easy_.get() == nullptr) return CURLE_FAILED_INIT;
  // The two range values serve only as a size: 0 and 65536 keep up to 65536 bytes. An end before
  // the start is raised to 0, since a negative value would become a huge size_t.
  BoundedText target{&buffer, static_cast<size_t>(std::max<int64_t>(rangeEnd - rangeStart, 0))};
  CURLcode code = applyCommonOptions(url);
  if (code == CURLE_OK && headerOnly) code = easy_.set(CURLOPT_NOBODY, 1L);
  // A request without a body would deliver nothing to the write callback; this option sends the
  // header text there.
  if (code == CURLE_OK && headerOnly) code = easy_.set(CURLOPT_HEADER, 1L);
  if (code == CURLE_OK) code = easy_.set(CURLOPT_WRITEFUNCTION, headerWriteFunc);
  if (code == CURLE_OK) code = easy_.set(CURLOPT_WRITEDATA, &target);
  if (code != CURLE_OK) {
    figureError(code);
    buffer.clear();
    return code;
  }
  code = easy_.perform();
  // A failed transfer leaves in the buffer whatever arrived before it broke off, so the caller
  // must look at the code before using the text.
  if (code != CURLE_OK) figureError(code);
  if (headerOnly && target.cut) {
    LOG(INFO) << " [Error]: Header text of " << url << " longer than " << target.limit << " bytes, the rest is ignored";
  }
  return code;
}

CURLcode CLibcurlTool::getHttpHeader(const std::string& url, std::string& buffer) {
  // Starting at 0 makes the range end equal to the number of bytes kept.
  return sendRequest(url, 0, static_cast<int64_t>(kHeaderTextLimit), true, buffer);
}

CURLcode CLibcurlTool::getFirstByteHeader(const std::string& url, std::string& buffer) {
  buffer.clear();
  if (easy_.get() == nullptr) return CURLE_FAILED_INIT;
  BoundedText target{&buffer, kHeaderTextLimit};
  size_t body = 0;
  CURLcode code = applyCommonOptions(url);
  // The handle may have made a header request before: this one is a GET
  // whose header text comes through the header callback.
  if (code == CURLE_OK) code = easy_.set(CURLOPT_HTTPGET, 1L);
  if (code == CURLE_OK) code = easy_.set(CURLOPT_HEADER, 0L);
  if (code == CURLE_OK) code = easy_.set(CURLOPT_RANGE, "0-0");
  if (code == CURLE_OK) code = easy_.set(CURLOPT_HEADERFUNCTION, headerWriteFunc);
  if (code == CURLE_OK) code = easy_.set(CURLOPT_HEADERDATA, &target);
  if (code == CURLE_OK) code = easy_.set(CURLOPT_WRITEFUNCTION, firstByteFunc);
  if (code == CURLE_OK) code = easy_.set(CURLOPT_WRITEDATA, &body);
  if (code != CURLE_OK) {
    figureError(code);
    buffer.clear();
    return code;
  }
  code = easy_.perform();
  // A body cut after its first byte is what was asked for.
  if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && body > 1)) figureError(code);
  return code;
}

CURLcode CLibcurlTool::fetchSmallFile(const std::string& url, size_t limit, std::string& body, long& status,
                                      bool& tooLarge) {
  body.clear();
  status = 0;
  tooLarge = false;
  if (easy_.get() == nullptr) return CURLE_FAILED_INIT;
  BoundedText target{&body, limit};
  CURLcode code = applyCommonOptions(url);
  if (code == CURLE_OK) code = easy_.set(CURLOPT_WRITEFUNCTION, boundedBodyFunc);
  if (code == CURLE_OK) code = easy_.set(CURLOPT_WRITEDATA, &target);
  if (code == CURLE_OK) code = easy_.perform();
  // Asked for after failures too: a transfer given up for its size still has the status of the
  // answer, and without an answer the value is 0.
  curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status);
  tooLarge = target.cut;
  // Exceeding the limit surfaces as a write error that boundedBodyFunc caused on purpose, so it is
  // not logged. The caller still gets that code and tells the case apart by tooLarge.
  if (code != CURLE_OK && !tooLarge) figureError(code);
  return code;
}

// Codes without a text of their own are logged by number, for example 35 for a failed TLS
// handshake. CURLE_OK would land there as well, which is why callers test the code first.
void CLibcurlTool::figureError(CURLcode code) {
  const char* text = nullptr;
  switch (code) {
  case CURLE_UNSUPPORTED_PROTOCOL: text = " ProtoControl Unsupport!"; break;
  case CURLE_FAILED_INIT: text = " Init Failed!"; break;
  case CURLE_URL_MALFORMAT: text = " Curl RemotePath Error"; break;
  case CURLE_NOT_BUILT_IN: text = " libcurl InitFailed，Please Try again!"; break;
  case CURLE_COULDNT_RESOLVE_PROXY: text = " Cannt resovlve proxy!"; break;
  case CURLE_COULDNT_RESOLVE_HOST: text = " cannt resovlve server!"; break;
  case CURLE_COULDNT_CONNECT: text = " Curl Connect Server Error"; break;
  case CURLE_WEIRD_SERVER_REPLY: text = " FTP服务器非法回复"; break;
  case CURLE_REMOTE_ACCESS_DENIED: text = " Acess Denied!"; break;
  case CURLE_FTP_ACCEPT_FAILED: text = " FTP连接失败"; break;
  case CURLE_FTP_WEIRD_PASS_REPLY: text = " FTP服务器未知回复"; break;
  case CURLE_FTP_ACCEPT_TIMEOUT: text = " FTP连接超时"; break;
  case CURLE_FTP_WEIRD_PASV_REPLY:
  case CURLE_FTP_WEIRD_227_FORMAT: text = " Curl unknow error!"; break;
  case CURLE_FTP_CANT_GET_HOST: text = " 内部故障"; break;
  case CURLE_HTTP2: text = " HTTP2错误"; break;
  case CURLE_FTP_COULDNT_SET_TYPE: text = " FTP获取传输类型失败"; break;
  case CURLE_PARTIAL_FILE: text = " 服务器返回文件大小非法"; break;
  case CURLE_HTTP_RETURNED_ERROR: text = " HTTP请求错误"; break;
  case CURLE_WRITE_ERROR: text = " 接收数据错误"; break;
  case CURLE_UPLOAD_FAILED: text = " 上传数据错误"; break;
  case CURLE_READ_ERROR: text = " 本地文件读取错误"; break;
  case CURLE_OUT_OF_MEMORY: text = " 内存不足"; break;
  case CURLE_OPERATION_TIMEDOUT: text = " Curl Time out"; break;
  case CURLE_FTP_PORT_FAILED: text = " FTP端口失败"; break;
  case CURLE_RANGE_ERROR: text = " 请求的数据范围错误"; break;
  default: break;
  }
  if (text != nullptr) {
    LOG(INFO) << text;
  } else {
    LOG(INFO) << " Curl Else Error: " << static_cast<int>(code);
  }
}

} // namespace zk::engine
