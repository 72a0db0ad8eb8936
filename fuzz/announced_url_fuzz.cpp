// The product's web page as a server sends it: the announced download
// address is a piece of the page.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "installer/announced_url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  const std::string url = zk::installer::announcedUrlIn(page);
  ZK_FUZZ_CHECK(url.find('\'') == std::string::npos);
  ZK_FUZZ_CHECK(url.empty() || page.find(url) != std::string_view::npos);
  return 0;
}
