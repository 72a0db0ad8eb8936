// An executable's skin section from bytes: any file is read or refused
// without a read beyond its end, and a file whose package can be replaced
// gives one from which the new package reads back, however often replaced.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "kit/skin_section.h"

using zk::kit::SectionResult;

namespace {

SectionResult readFrom(std::string_view file, std::string& package) {
  return zk::kit::readSkinSection(
      [file](std::uint64_t offset, std::size_t size, void* into) {
        ZK_FUZZ_CHECK(offset <= file.size() && size <= file.size() - offset);
        std::memcpy(into, file.data() + offset, size);
        return true;
      },
      file.size(), package);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  std::string package;
  const SectionResult read = readFrom(file, package);
  if (read == SectionResult::ok) ZK_FUZZ_CHECK(package.size() <= size);

  const std::string replacement = "PK\x05\x06" + std::string(18, '\0');
  std::string out;
  const SectionResult replaced = zk::kit::replaceSkinSection(file, replacement, out);
  if (replaced != SectionResult::ok) return 0;
  ZK_FUZZ_CHECK(read == SectionResult::ok);
  std::string back;
  ZK_FUZZ_CHECK(readFrom(out, back) == SectionResult::ok && back == replacement);
  std::string again;
  ZK_FUZZ_CHECK(zk::kit::replaceSkinSection(out, replacement, again) == SectionResult::ok && again == out);
  return 0;
}
