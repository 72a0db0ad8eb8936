#include "engine/libcurl_tool.h"

#include <algorithm>
#include <easylogging++.h>
#include <memory>
#include <mutex>
#include <string_view>

#include "engine/curl_transfer_loop.h"
#include "engine/download_thread.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "report/curl_proxy.h"

namespace zk::engine {

namespace {

constexpr const char* kUserAgentHeader =
    "User-Agent:Mozilla/5.0 (Windows NT 6.1; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/62.0.3202.75 Safari/537.36";

// Every attempt is short: the next one continues where this one stopped.
constexpr uint32_t kTransferTimeoutMs = 10000;
constexpr uint32_t kConnectTimeoutMs = 3000;
constexpr long kSharedConnections = 64;

struct BoundedText {
  std::string* text;
  size_t limit;
  bool cut = false; // more arrived than the limit kept
};

// Keeps at most `limit` bytes but takes every chunk, so the request runs on.
size_t headerWriteFunc(char* data, size_t size, size_t nmemb, void* context) {
  auto* target = static_cast<BoundedText*>(context);
  const size_t bytes = size * nmemb;
  const size_t room = target->limit > target->text->size() ? target->limit - target->text->size() : 0;
  target->text->append(data, std::min(bytes, room));
  target->cut = target->cut || bytes > room;
  return bytes;
}

// Like headerWriteFunc, but a chunk past the limit ends the transfer.
size_t boundedBodyFunc(char* data, size_t size, size_t nmemb, void* context) {
  const size_t bytes = headerWriteFunc(data, size, nmemb, context);
  return static_cast<BoundedText*>(context)->cut ? 0 : bytes;
}

size_t segmentHeaderFunc(char* data, size_t size, size_t nmemb, void* context) {
  auto* thread = static_cast<CDownloadThread*>(context);
  thread->segmentWriter().onHeaderLine(std::string_view(data, size * nmemb));
  return size * nmemb;
}

long timeoutMs(uint32_t ms) { return static_cast<long>(zk::platform::clock().realDuration(ms).count()); }

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

} // namespace

size_t downloadFunc(char* data, size_t size, size_t nmemb, void* context) {
  auto* thread = static_cast<CDownloadThread*>(context);
  // Taking nothing ends the transfer; the writer keeps what it already took.
  if (thread->abandoned()) return 0;
  return thread->segmentWriter().onBodyChunk(data, size * nmemb);
}

void ensureCurlGlobalInit() {
  static std::once_flag globalInit;
  std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CLibcurlTool::CLibcurlTool() {
  ensureCurlGlobalInit();
  handle_ = curl_easy_init();
}

CLibcurlTool::~CLibcurlTool() {
  if (handle_ != nullptr) curl_easy_cleanup(handle_);
}

CURLcode CLibcurlTool::applyCommonOptions(const std::string& url) {
  CURLcode code = curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
  // Addresses come from the configuration, web pages and Location headers:
  // whatever they name, speak only HTTP, never read a local file.
  if (code == CURLE_OK) code = curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "http,https");
  if (code == CURLE_OK) code = curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
  if (code == CURLE_OK) code = curl_easy_setopt(handle_, CURLOPT_TIMEOUT_MS, timeoutMs(kTransferTimeoutMs));
  if (code == CURLE_OK) code = curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs(kConnectTimeoutMs));
  if (code == CURLE_OK) code = curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYPEER, 1L);
  if (code == CURLE_OK) code = curl_easy_setopt(handle_, CURLOPT_SSL_VERIFYHOST, 2L);
  const std::string bundle = zk::platform::caBundle();
  if (code == CURLE_OK && !bundle.empty()) code = curl_easy_setopt(handle_, CURLOPT_CAINFO, bundle.c_str());
  if (code == CURLE_OK) code = zk::report::applyProxy(handle_, url);
  return code;
}

CURLcode CLibcurlTool::httpDownloadContent(const std::string& url, int64_t start, int64_t end,
                                           CDownloadThread* thread) {
  if (handle_ == nullptr) return CURLE_FAILED_INIT;
  const std::string range = std::to_string(start) + "-" + std::to_string(end);
  LOG(INFO) << " Request Range: " << range;

  std::unique_ptr<curl_slist, SlistDeleter> headers(curl_slist_append(nullptr, kUserAgentHeader));
  CURLcode code = curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers.get());
  if (code == CURLE_OK) code = applyCommonOptions(url);
  if (code == CURLE_OK) code = curl_easy_setopt(handle_, CURLOPT_RANGE, range.c_str());
  if (code == CURLE_OK) code = curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, downloadFunc);
  if (code == CURLE_OK) code = curl_easy_setopt(handle_, CURLOPT_WRITEDATA, thread);
  // The status line and Content-Range tell where the body belongs.
  if (code == CURLE_OK) code = curl_easy_setopt(handle_, CURLOPT_HEADERFUNCTION, segmentHeaderFunc);
  if (code == CURLE_OK) code = curl_easy_setopt(handle_, CURLOPT_HEADERDATA, thread);
  if (code == CURLE_OK && thread->curlShare() != nullptr) {
    code = curl_easy_setopt(handle_, CURLOPT_SHARE, thread->curlShare());
    // Keep a warm connection for every worker, not libcurl's default five.
    if (code == CURLE_OK) code = curl_easy_setopt(handle_, CURLOPT_MAXCONNECTS, kSharedConnections);
  }
  if (code != CURLE_OK) {
    figureError(code);
    return code;
  }
  CurlTransferLoop* loop = thread->transferLoop();
  code = loop != nullptr ? loop->perform(handle_) : curl_easy_perform(handle_);
  if (code != CURLE_OK) figureError(code);
  return code;
}

CURLcode CLibcurlTool::sendRequest(const std::string& url, int64_t rangeStart, int64_t rangeEnd, bool headerOnly,
                                   std::string& buffer) {
  buffer.clear();
  if (handle_ == nullptr) return CURLE_FAILED_INIT;
  BoundedText target{&buffer, static_cast<size_t>(std::max<int64_t>(rangeEnd - rangeStart, 0))};
  CURLcode code = applyCommonOptions(url);
  if (code == CURLE_OK && headerOnly) code = curl_easy_setopt(handle_, CURLOPT_NOBODY, 1L);
  if (code == CURLE_OK && headerOnly) code = curl_easy_setopt(handle_, CURLOPT_HEADER, 1L);
  if (code == CURLE_OK) code = curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, headerWriteFunc);
  if (code == CURLE_OK) code = curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &target);
  if (code != CURLE_OK) {
    figureError(code);
    buffer.clear();
    return code;
  }
  code = curl_easy_perform(handle_);
  if (code != CURLE_OK) figureError(code);
  if (headerOnly && target.cut) {
    LOG(INFO) << " [Error]: " << "Header text of " << url << " longer than " << target.limit
              << " bytes, the rest is ignored";
  }
  return code;
}

CURLcode CLibcurlTool::getHttpHeader(const std::string& url, std::string& buffer) {
  return sendRequest(url, 0, static_cast<int64_t>(kHeaderTextLimit), true, buffer);
}

CURLcode CLibcurlTool::fetchSmallFile(const std::string& url, size_t limit, std::string& body, long& status,
                                      bool& tooLarge) {
  body.clear();
  status = 0;
  tooLarge = false;
  if (handle_ == nullptr) return CURLE_FAILED_INIT;
  BoundedText target{&body, limit};
  CURLcode code = applyCommonOptions(url);
  if (code == CURLE_OK) code = curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, boundedBodyFunc);
  if (code == CURLE_OK) code = curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &target);
  if (code == CURLE_OK) code = curl_easy_perform(handle_);
  curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
  tooLarge = target.cut;
  if (code != CURLE_OK && !tooLarge) figureError(code);
  return code;
}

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

}  // namespace zk::engine
