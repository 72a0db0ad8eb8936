// The registry store's file read back at every start: any bytes (a file cut
// short, damaged on disk, or edited by hand) are either refused as a whole
// or give a document that survives being written and read again unchanged,
// so a change never alters a value it did not touch. And the same bytes as a
// key path, a value name, a text and a list item are written and read back
// exactly, as a value the installer stores must be.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/registry_document.h"

namespace registry = zk::platform::registry;

namespace {

void checkStoredExactly(const std::string& bytes) {
  const registry::Document stored = {
      {bytes, {{bytes, false, bytes, {}}, {"list", true, {}, {bytes, "", bytes}}}},
  };
  registry::Document back;
  ZK_FUZZ_CHECK(registry::parse(registry::render(stored), back));
  ZK_FUZZ_CHECK(back == stored);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  checkStoredExactly(bytes);
  registry::Document first;
  if (!registry::parse(bytes, first)) {
    ZK_FUZZ_CHECK(first.empty());
    return 0;
  }
  const std::string written = registry::render(first);
  registry::Document again;
  ZK_FUZZ_CHECK(registry::parse(written, again));
  ZK_FUZZ_CHECK(again == first);
  ZK_FUZZ_CHECK(registry::render(again) == written);
  return 0;
}
