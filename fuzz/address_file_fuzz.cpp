// The address file's text: the base address it names is the text itself
// (less the line breaks at its end) or the default, and the requests made
// with it stay one request line whose own query is read back whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "report/address_file.h"
#include "report/query_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr std::string_view kDefault = "http://127.0.0.1:8080";
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string base = zk::report::baseAddressFromAddressFile(text, kDefault);
  if (base != kDefault) {
    ZK_FUZZ_CHECK(text.starts_with(base) && base.find("http") != std::string::npos);
    ZK_FUZZ_CHECK(text.substr(base.size()).find_first_not_of("\r\n") == std::string_view::npos);
    ZK_FUZZ_CHECK(base.back() != '\n' && base.back() != '\r');
  }
  const std::string guid = "6F9619FF-8B86-4011-B42D-00C04FC964FF";
  const std::string request =
      zk::report::escapeForRequestLine(zk::report::serviceRequest(base, "/QueryUser", {{"guid", guid}}));
  for (const char c : request) {
    const auto byte = static_cast<unsigned char>(c);
    ZK_FUZZ_CHECK(byte > 0x20 && byte < 0x7F && c != '#');
  }
  ZK_FUZZ_CHECK(request.ends_with("/QueryUser?guid=" + guid));
  return 0;
}
