// The header text of the size probe's answer, as a server sends it: the
// status, header values, the announced size, a Content-Range and a
// redirect target resolved against the probed address.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/http_header_text.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view header(reinterpret_cast<const char*>(data), size);
  const int status = zk::engine::http::statusCode(header);
  ZK_FUZZ_CHECK(status >= 0 && status < 1000);
  ZK_FUZZ_CHECK(zk::engine::http::announcedSize(header) >= 0);
  if (const auto range = zk::engine::http::headerValue(header, "Content-Range")) {
    const auto parsed = zk::engine::http::parseContentRange(*range);
    ZK_FUZZ_CHECK(!parsed || (parsed->first >= 0 && parsed->last >= parsed->first &&
                              (parsed->total == 0 || parsed->last < parsed->total)));
  }
  if (const auto location = zk::engine::http::headerValue(header, "Location")) {
    ZK_FUZZ_CHECK(header.find(*location) != std::string_view::npos);
    const std::string resolved = zk::engine::http::resolveLocation("http://127.0.0.1:8080/dl/setup.exe", *location);
    ZK_FUZZ_CHECK(resolved.empty() || resolved.find("://") != std::string::npos);
  }
  return 0;
}
