// A language file of the skin package: any bytes in its place give a result
// code, and on success the two groups as lists.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "kit/skin_package.h"
#include "language/language_file.h"
#include "memory_zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = "language/language_english.xml";
  const std::string archive = zk::fuzz::memoryZip({{path, std::string(reinterpret_cast<const char*>(data), size)}});
  zk::kit::SkinPackage package;
  ZK_FUZZ_CHECK(package.openMemory(archive.data(), archive.size()) == zk::kit::PackageResult::ok);
  zk::language::LanguageFile file;
  const auto result = zk::language::readLanguageFile(package, "language\\language_english.xml", file);
  ZK_FUZZ_CHECK(result != zk::language::LanguageFileResult::notFound);
  if (result != zk::language::LanguageFileResult::ok) {
    ZK_FUZZ_CHECK(!file.installPage && !file.messagePage);
    return 0;
  }
  if (file.messagePage && !file.messagePage->empty()) {
    const auto& first = file.messagePage->front();
    ZK_FUZZ_CHECK(file.messageText(first.name) == first.text);
  }
  return 0;
}
