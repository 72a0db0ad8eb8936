#include "engine/size_probe.h"

#include <ctime>
#include <easylogging++.h>

#include "engine/http_header_text.h"
#include "engine/libcurl_tool.h"

namespace zk::engine {

namespace {

// A HEAD refused like this says nothing about the file: the address may
// still serve it to a GET.
bool refusesHead(int status) { return status == 403 || status == 405 || status == 501; }

} // namespace

ProbeResult probeFile(const std::string& url, int maxRedirects) {
  ProbeResult result;
  result.address = url;
  CLibcurlTool tool;
  std::string header;
  bool ranged = false;
  for (int hop = 0;;) {
    result.answer.result =
        ranged ? tool.getFirstByteHeader(result.address, header) : tool.getHttpHeader(result.address, header);
    const int status = http::statusCode(header);
    if (!ranged && refusesHead(status)) {
      LOG(INFO) << " HEAD of " << result.address << " refused with " << status << ", asking with a ranged GET";
      result.refusedHead = status;
      ranged = true;
      continue;
    }
    // Some servers answer a HEAD with "Content-Length: 0" whatever the GET
    // carries: only a GET tells an empty file.
    if (!ranged && status >= 200 && status < 300 && http::headerValue(header, "Content-Length") == "0") {
      ranged = true;
      continue;
    }
    const auto location = http::headerValue(header, "Location");
    if (!location) break;
    const std::string next = http::resolveLocation(result.address, *location);
    if (next.empty() || hop == maxRedirects) {
      LOG(INFO) << " [Error]: Redirect not followed: " << *location;
      header.clear();
      break;
    }
    result.address = next;
    ++hop;
  }
  // Only a successful answer announces the size of the content; the size of
  // an error page is not.
  const int status = http::statusCode(header);
  result.answer.status = status;
  if (const auto wait = http::headerValue(header, "Retry-After")) {
    result.answer.retryAfterMs = retryAfterMs(*wait, std::time(nullptr));
  }
  if (status >= 200 && status < 300) {
    result.length = http::announcedSize(header);
    result.empty = result.length == 0 && http::headerValue(header, "Content-Length") == "0";
    result.validator = http::validatorOf(header);
    // A 200 to a request for one byte is the whole file: the range was ignored.
    result.rangesRefused = http::refusesRanges(header) || (ranged && status == 200);
    if (result.length == 0 && !result.empty) result.answer.unusable = "no size announced";
  } else if (ranged && status == 416) {
    // The first byte of a file without bytes cannot be sent.
    const auto range = http::headerValue(header, "Content-Range");
    result.empty = range && *range == "bytes */0";
  }
  if (result.empty) {
    LOG(INFO) << " [Error]: The file at " << result.address << " is empty (0 bytes)";
  } else if (result.length == 0 && result.refusedHead != 0) {
    LOG(INFO) << " [Error]: HEAD refused with " << result.refusedHead << ", and the ranged GET answered "
              << (status != 0 ? std::to_string(status) : std::string("nothing")) << ": no size";
  }
  return result;
}

} // namespace zk::engine
