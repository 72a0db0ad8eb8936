#include "report/curl_poster.h"

#include "platform/clock.h"
#include "platform/settings.h"
#include "report/client_log.h"
#include "report/curl_global.h"
#include "report/curl_proxy.h"

namespace zk::report {

namespace {

constexpr uint32_t kConnectTimeoutMs = 15000;
constexpr uint32_t kTotalTimeoutMs = 20000;

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

long realMs(uint32_t ms) { return static_cast<long>(platform::clock().realDuration(ms).count()); }

} // namespace

CurlPoster::CurlPoster() : cookiePath_(platform::setting("ZK_REGISTRY_DIR") + "/cloud") {
  initCurlOnce();
  handle_.reset(curl_easy_init());
  CURL* h = handle_.get();
  if (h == nullptr) {
    writeClientLog("Failed to create CURL connection\n");
    return;
  }
  curl_easy_setopt(h, CURLOPT_COOKIEJAR, cookiePath_.c_str());
  curl_easy_setopt(h, CURLOPT_COOKIEFILE, cookiePath_.c_str());
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  const std::string bundle = platform::caBundle();
  if (!bundle.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, bundle.c_str());
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");

  CURLcode code = curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, realMs(kConnectTimeoutMs));
  if (code != CURLE_OK) {
    writeClientLog("Failed to set connection time out [%d]\n", code);
    return;
  }
  code = curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, realMs(kTotalTimeoutMs));
  if (code != CURLE_OK) {
    writeClientLog("Failed to set time out [%d]\n", code);
    return;
  }
  code = curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
  if (code != CURLE_OK) {
    writeClientLog("Failed to set CURLOPT_WRITEFUNCTION [%d]\n", code);
    return;
  }
  code = curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
  if (code != CURLE_OK) {
    writeClientLog("Failed to set CURLOPT_WRITEDATA [%d]\n", code);
    return;
  }
  code = curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  if (code != CURLE_OK) writeClientLog("Failed to CURLOPT_FOLLOWLOCATION [%d]\n", code);
}

CurlPoster::~CurlPoster() = default;

size_t CurlPoster::onBody(char* data, size_t size, size_t count, void* context) {
  static_cast<CurlPoster*>(context)->reply_.append(data, size * count);
  return size * count;
}

int CurlPoster::post(const std::string& url, const std::string& header, const std::string& body) {
  reply_.clear();
  status_ = 200;
  CURL* h = handle_.get();
  if (h == nullptr) return CURLE_FAILED_INIT;
  CURLcode code = curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  if (code == CURLE_OK) code = applyProxy(h, url);
  if (code != CURLE_OK) return code;

  std::unique_ptr<curl_slist, SlistDeleter> headers;
  if (!header.empty()) {
    headers.reset(curl_slist_append(nullptr, header.c_str()));
    code = headers ? curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get()) : CURLE_OUT_OF_MEMORY;
    if (code != CURLE_OK) {
      writeClientLog("Failed to set CURLOPT_HTTPHEADER [%d]\n", code);
      return code;
    }
  }
  // The list lives for this request only.
  struct HeaderReset {
    CURL* handle;
    bool set;
    ~HeaderReset() {
      if (set) curl_easy_setopt(handle, CURLOPT_HTTPHEADER, nullptr);
    }
  } reset{h, static_cast<bool>(headers)};

  code = curl_easy_setopt(h, CURLOPT_POST, 1L);
  if (code != CURLE_OK) {
    writeClientLog("Failed to set CURLOPT_POST [%d]\n", code);
    return code;
  }
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  code = curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, body.c_str());
  if (code != CURLE_OK) {
    writeClientLog("Failed to set CURLOPT_POSTFIELDS [%d]\n", code);
    return code;
  }
  code = curl_easy_perform(h);
  if (code != CURLE_OK) {
    writeClientLog("Failed to perform request [%d]\n", code);
    return code;
  }
  code = curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status_);
  if (code != CURLE_OK) {
    writeClientLog("Failed to perform request [%d]\n", code);
    return code;
  }
  return CURLE_OK;
}

} // namespace zk::report
