#include "report/http_get.h"

#include <cstdio>
#include <curl/curl.h>
#include <memory>

#include "platform/clock.h"
#include "platform/settings.h"
#include "report/curl_global.h"
#include "report/curl_proxy.h"
#include "report/query_text.h"

namespace zk::report {

namespace {

constexpr uint32_t kConnectTimeoutMs = 6000;
constexpr uint32_t kReceiveTimeoutMs = 6000;

constexpr const char* kHeaderLines[] = {
    "Accept: */*",
    "Accept-Language: zh-cn",
    "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)",
    "Pragma: no-cache",
};

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

struct Transfer {
  CURL* handle = nullptr;
  std::string* reply = nullptr;
  // The receive time-out: clock tick of the last progress once connected.
  bool connected = false;
  curl_off_t received = -1;
  uint32_t lastProgress = 0;
};

size_t onBody(char* data, size_t size, size_t count, void* context) {
  auto* transfer = static_cast<Transfer*>(context);
  long status = 0;
  curl_easy_getinfo(transfer->handle, CURLINFO_RESPONSE_CODE, &status);
  // Anything but 200 ends the request without taking its body.
  if (status != 200) return 0;
  transfer->reply->append(data, size * count);
  return size * count;
}

int onProgress(void* context, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(context);
  const uint32_t now = platform::clock().tickCount();
  if (!transfer->connected) {
    curl_off_t connectTime = 0;
    curl_easy_getinfo(transfer->handle, CURLINFO_CONNECT_TIME_T, &connectTime);
    if (connectTime <= 0) return 0; // still connecting: the connect time-out rules
    transfer->connected = true;
    transfer->lastProgress = now;
  }
  if (downloaded != transfer->received) {
    transfer->received = downloaded;
    transfer->lastProgress = now;
    return 0;
  }
  return (now - transfer->lastProgress) > kReceiveTimeoutMs ? 1 : 0;
}

long realMs(uint32_t ms) { return static_cast<long>(platform::clock().realDuration(ms).count()); }

} // namespace

int httpGet(const std::string& url, std::string& reply) {
  initCurlOnce();
  const std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
  if (!handle) {
    std::fputs("Internet Open Fail!\n\r", stdout);
    return -1;
  }
  std::unique_ptr<curl_slist, SlistDeleter> headers;
  for (const char* line : kHeaderLines) {
    curl_slist* extended = curl_slist_append(headers.get(), line);
    if (extended == nullptr) {
      std::fputs("Internet Open Fail!\n\r", stdout);
      return -1;
    }
    headers.release();
    headers.reset(extended);
  }

  Transfer transfer{handle.get(), &reply};
  const std::string escaped = escapeForRequestLine(url);
  const std::string bundle = platform::caBundle();
  CURL* h = handle.get();
  CURLcode code = curl_easy_setopt(h, CURLOPT_URL, escaped.c_str());
  if (code == CURLE_OK) code = applyProxy(h, escaped);
  if (code == CURLE_OK) code = curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  // Sends "Accept-Encoding: gzip, deflate" and decodes what comes back.
  if (code == CURLE_OK) code = curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
  if (code == CURLE_OK) code = curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  if (code == CURLE_OK) code = curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  if (code == CURLE_OK) code = curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  // The service's address comes from a file on the network: never let it
  // name a local file or another protocol.
  if (code == CURLE_OK) code = curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  if (code == CURLE_OK) code = curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  if (code == CURLE_OK) code = curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  if (code == CURLE_OK) code = curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (code == CURLE_OK && !bundle.empty()) code = curl_easy_setopt(h, CURLOPT_CAINFO, bundle.c_str());
  if (code == CURLE_OK) code = curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, realMs(kConnectTimeoutMs));
  if (code == CURLE_OK) code = curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  if (code == CURLE_OK) code = curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
  if (code == CURLE_OK) code = curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
  if (code == CURLE_OK) code = curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
  if (code == CURLE_OK) code = curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  if (code != CURLE_OK) {
    std::fputs("can not open the URL!", stdout);
    return -1;
  }

  code = curl_easy_perform(h);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if (status == 0) {
    std::fputs("can not open the URL!", stdout);
    return -1;
  }
  return (code == CURLE_OK && status == 200) ? 0 : -1;
}

} // namespace zk::report
