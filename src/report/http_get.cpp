/*
 * Performs one GET on a fresh easy handle and reports success only for a completed transfer with
 * status 200. httpGet sets the options and runs the transfer; meanwhile libcurl calls onBody with
 * body data and onProgress to watch for silence. Both work on the Transfer on httpGet's stack, and
 * either can end the request through its return value, which perform() then reports as an error.
 */
#include "report/http_get.h"

#include <cstdio>
#include <curl/curl.h>

#include "net/easy.h"
#include "net/policy.h"
#include "net/string_list.h"
#include "platform/clock.h"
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

struct Transfer {
  CURL* handle = nullptr;
  std::string* reply = nullptr;
  // The receive time-out: clock tick of the last progress once connected.
  bool connected = false;
  // Starts at -1 so that a count of 0 already registers as a change in the first check after
  // connecting.
  curl_off_t received = -1;
  uint32_t lastProgress = 0;
};

size_t onBody(char* data, size_t size, size_t count, void* context) {
  auto* transfer = static_cast<Transfer*>(context);
  long status = 0;
  curl_easy_getinfo(transfer->handle, CURLINFO_RESPONSE_CODE, &status);
  // Anything but 200 ends the request without taking its body.
  if (status != 200) return 0;
  // Nothing here clears reply: earlier content stays in front, and a transfer that breaks off
  // leaves the part received so far.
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
  // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100 it
  // gives 512. A gap of exactly 6000 still passes; a non-zero answer makes libcurl abort.
  return (now - transfer->lastProgress) > kReceiveTimeoutMs ? 1 : 0;
}

} // namespace

int httpGet(const std::string& url, std::string& reply) {
  net::Easy easy;
  if (easy.get() == nullptr) {
    std::fputs("Internet Open Fail!\n\r", stdout);
    return -1;
  }
  net::StringList headers;
  for (const char* line : kHeaderLines) {
    if (!headers.append(line)) {
      std::fputs("Internet Open Fail!\n\r", stdout);
      return -1;
    }
  }

  Transfer transfer{easy.get(), &reply};
  const std::string escaped = escapeForRequestLine(url);
  // The receive time-out is measured by onProgress, not by libcurl.
  CURLcode code = net::applyPolicy(easy, {kConnectTimeoutMs});
  if (code == CURLE_OK) code = net::setAddress(easy, escaped);
  if (code == CURLE_OK) code = easy.set(CURLOPT_HTTPHEADER, headers.get());
  // Sends "Accept-Encoding: gzip, deflate" and decodes what comes back.
  if (code == CURLE_OK) code = easy.set(CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
  if (code == CURLE_OK) code = easy.set(CURLOPT_FOLLOWLOCATION, 1L);
  if (code == CURLE_OK) code = easy.set(CURLOPT_MAXREDIRS, 10L);
  // libcurl calls the progress function only with this switched off; otherwise the receive
  // time-out would never be checked.
  if (code == CURLE_OK) code = easy.set(CURLOPT_NOPROGRESS, 0L);
  if (code == CURLE_OK) code = easy.set(CURLOPT_XFERINFOFUNCTION, onProgress);
  if (code == CURLE_OK) code = easy.set(CURLOPT_XFERINFODATA, &transfer);
  if (code == CURLE_OK) code = easy.set(CURLOPT_WRITEFUNCTION, onBody);
  if (code == CURLE_OK) code = easy.set(CURLOPT_WRITEDATA, &transfer);
  if (code != CURLE_OK) {
    std::fputs("can not open the URL!", stdout);
    return -1;
  }

  code = easy.perform();
  long status = 0;
  curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
  // Status 0 means no HTTP response arrived, for example after a failed connect. Later failures
  // keep their status and end in the return below without a message.
  if (status == 0) {
    std::fputs("can not open the URL!", stdout);
    return -1;
  }
  // Both tests are needed: a 200 answer that stalls midway has an error code, while a 404 with an
  // empty body never reaches onBody and completes with CURLE_OK.
  return (code == CURLE_OK && status == 200) ? 0 : -1;
}

} // namespace zk::report
