// The geolocation service's reply line: the three fields are pieces of it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "report/geolocation_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view reply(reinterpret_cast<const char*>(data), size);
  const auto fields = zk::report::parseGeolocationReply(reply);
  if (!fields) return 0;
  ZK_FUZZ_CHECK(fields->location.find(',') == std::string::npos && fields->city.find(',') == std::string::npos);
  ZK_FUZZ_CHECK(fields->outIp.find(',') == std::string::npos && reply.ends_with(fields->outIp));
  return 0;
}
