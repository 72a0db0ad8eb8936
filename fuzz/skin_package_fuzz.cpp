// A skin package from bytes: any archive, damaged or not, opens or is
// refused, and every entry it lists reads or is reported damaged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "kit/skin_package.h"

using zk::kit::PackageResult;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zk::kit::SkinPackage package;
  const PackageResult opened = package.openMemory(data, size);
  ZK_FUZZ_CHECK(opened == PackageResult::ok || opened == PackageResult::notAnArchive);
  if (opened != PackageResult::ok) {
    ZK_FUZZ_CHECK(!package.isOpen());
    return 0;
  }
  for (const std::string& name : package.entries()) {
    std::string content;
    const PackageResult read = package.read(name, content);
    ZK_FUZZ_CHECK(package.contains(name));
    ZK_FUZZ_CHECK(read == PackageResult::ok || read == PackageResult::entryDamaged);
    if (read != PackageResult::ok) ZK_FUZZ_CHECK(content.empty());
  }
  return 0;
}
