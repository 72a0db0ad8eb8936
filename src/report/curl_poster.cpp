/*
 * Sends POSTs over one reused easy handle and collects each answer in reply_. The constructor sets
 * the options shared by all requests; post() then sets address, header and body, runs the transfer
 * and reads the status. While perform() runs, libcurl passes body data to onBody, which finds its
 * object through CURLOPT_WRITEDATA.
 */
#include "report/curl_poster.h"

#include "net/policy.h"
#include "net/string_list.h"
#include "platform/settings.h"
#include "report/client_log.h"

namespace zk::report {

namespace {

constexpr uint32_t kConnectTimeoutMs = 15000;
constexpr uint32_t kTotalTimeoutMs = 20000;

} // namespace

CurlPoster::CurlPoster() : cookiePath_(platform::setting("ZK_REGISTRY_DIR") + "/cloud") {
  if (easy_.get() == nullptr) {
    writeClientLog("Failed to create CURL connection\n");
    return;
  }
  CURLcode code = easy_.set(CURLOPT_COOKIEJAR, cookiePath_.c_str());
  if (code == CURLE_OK) code = easy_.set(CURLOPT_COOKIEFILE, cookiePath_.c_str());
  if (code == CURLE_OK) code = easy_.set(CURLOPT_ACCEPT_ENCODING, "");
  if (code == CURLE_OK) code = net::applyPolicy(easy_, {kConnectTimeoutMs, kTotalTimeoutMs});
  if (code != CURLE_OK) {
    // Of these steps only the time-outs have a message of their own.
    if (easy_.failedOption() == CURLOPT_CONNECTTIMEOUT_MS) {
      writeClientLog("Failed to set connection time out [%d]\n", code);
    } else if (easy_.failedOption() == CURLOPT_TIMEOUT_MS) {
      writeClientLog("Failed to set time out [%d]\n", code);
    }
    return;
  }
  code = easy_.set(CURLOPT_WRITEFUNCTION, onBody);
  if (code != CURLE_OK) {
    writeClientLog("Failed to set CURLOPT_WRITEFUNCTION [%d]\n", code);
    return;
  }
  // The handle keeps this raw pointer, so the object must stay at its address; the deleted copy
  // operations see to that.
  code = easy_.set(CURLOPT_WRITEDATA, this);
  if (code != CURLE_OK) {
    writeClientLog("Failed to set CURLOPT_WRITEDATA [%d]\n", code);
    return;
  }
  code = easy_.set(CURLOPT_FOLLOWLOCATION, 1L);
  if (code != CURLE_OK) writeClientLog("Failed to CURLOPT_FOLLOWLOCATION [%d]\n", code);
}

// easy_ is declared last and therefore destroyed first, while cookiePath_ and reply_ still exist.
CurlPoster::~CurlPoster() = default;

size_t CurlPoster::onBody(char* data, size_t size, size_t count, void* context) {
  static_cast<CurlPoster*>(context)->reply_.append(data, size * count);
  // libcurl treats any count other than the one it delivered as a write error and ends the
  // transfer.
  return size * count;
}

int CurlPoster::post(const std::string& url, const std::string& header, const std::string& body) {
  reply_.clear();
  // After a failed request this 200 may still stand, so status() means something only when post()
  // answered 0.
  status_ = 200;
  CURLcode code = net::setAddress(easy_, url);
  if (code != CURLE_OK) return code;

  net::StringList headers;
  if (!header.empty()) {
    code = headers.append(header.c_str()) ? easy_.set(CURLOPT_HTTPHEADER, headers.get()) : CURLE_OUT_OF_MEMORY;
    if (code != CURLE_OK) {
      writeClientLog("Failed to set CURLOPT_HTTPHEADER [%d]\n", code);
      return code;
    }
  }
  // The list lives for this request only.
  struct HeaderReset {
    net::Easy& easy;
    bool set;
    // Runs on every return below, failures included. reset is declared after headers and so
    // destroyed before it: the handle drops its pointer before the list is freed.
    ~HeaderReset() {
      if (set) easy.set(CURLOPT_HTTPHEADER, nullptr);
    }
  } reset{easy_, headers.get() != nullptr};

  code = easy_.set(CURLOPT_POST, 1L);
  if (code != CURLE_OK) {
    writeClientLog("Failed to set CURLOPT_POST [%d]\n", code);
    return code;
  }
  // The size has to be set before CURLOPT_COPYPOSTFIELDS, which copies that many bytes; without it
  // libcurl would measure the text with strlen and stop at a zero byte.
  code = easy_.set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  if (code == CURLE_OK) code = easy_.set(CURLOPT_COPYPOSTFIELDS, body.c_str());
  if (code != CURLE_OK) {
    writeClientLog("Failed to set CURLOPT_POSTFIELDS [%d]\n", code);
    return code;
  }
  code = easy_.perform();
  if (code != CURLE_OK) {
    writeClientLog("Failed to perform request [%d]\n", code);
    return code;
  }
  code = curl_easy_getinfo(easy_.get(), CURLINFO_RESPONSE_CODE, &status_);
  if (code != CURLE_OK) {
    writeClientLog("Failed to perform request [%d]\n", code);
    return code;
  }
  return CURLE_OK;
}

} // namespace zk::report
