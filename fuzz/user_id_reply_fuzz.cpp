// The web-log service's user id reply: taken whole as the user id, it goes
// back into the usage lines' queries. Whatever its bytes, the request that
// carries it stays one request line and the service reads it back as exactly
// one field with the reply's text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "report/query_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string userId(reinterpret_cast<const char*>(data), size);
  const std::string request = zk::report::escapeForRequestLine(
      zk::report::serviceRequest("http://127.0.0.1:8080", "/AddUserLog", {{"USER_ID", userId}, {"OP_ID", "00010201"}}));
  for (const char c : request) {
    const auto byte = static_cast<unsigned char>(c);
    ZK_FUZZ_CHECK(byte > 0x20 && byte < 0x7F && c != '#');
  }
  const auto fields = zk::report::parseFormText(request.substr(request.find('?') + 1));
  ZK_FUZZ_CHECK(fields.size() == 2);
  ZK_FUZZ_CHECK(fields[0].name == "USER_ID" && fields[0].value == userId);
  ZK_FUZZ_CHECK(fields[1].name == "OP_ID" && fields[1].value == "00010201");
  return 0;
}
