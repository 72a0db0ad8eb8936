// A layout file of the skin package, with the controls, fonts, defaults and
// includes it names. The input is "main.xml"; an Include may name it again
// or "part.xml", a small fragment beside it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "kit/control.h"
#include "kit/layout_builder.h"
#include "kit/skin_package.h"
#include "memory_zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string archive = zk::fuzz::memoryZip({
      {"main.xml", std::string(reinterpret_cast<const char*>(data), size)},
      {"part.xml",
       R"(<HorizontalLayout name="part"><Label text="{b}part{/b}"/><Button name="go"/></HorizontalLayout>)"},
  });
  zk::kit::SkinPackage package;
  ZK_FUZZ_CHECK(package.openMemory(archive.data(), archive.size()) == zk::kit::PackageResult::ok);
  zk::kit::BuiltLayout built;
  const zk::kit::BuildResult result = zk::kit::LayoutBuilder(package).build("main.xml", built);
  ZK_FUZZ_CHECK(result != zk::kit::BuildResult::notFound);
  ZK_FUZZ_CHECK((result == zk::kit::BuildResult::ok) == (built.root != nullptr));
  if (result != zk::kit::BuildResult::ok) ZK_FUZZ_CHECK(!built.diagnostics.empty());
  return 0;
}
