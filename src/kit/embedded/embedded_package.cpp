/*
 * Views the linked archive as bytes between two symbols and opens one shared package from them.
 */
#include "kit/embedded_package.h"

#include "kit/skin_package.h"

extern "C" {
extern const unsigned char zk_skin_package_begin[];
extern const unsigned char zk_skin_package_end[];
}

namespace zk::kit {

std::string_view embeddedSkinBytes() {
  return {reinterpret_cast<const char*>(zk_skin_package_begin),
          static_cast<size_t>(zk_skin_package_end - zk_skin_package_begin)};
}

const SkinPackage& embeddedSkinPackage() {
  // Never deleted, so references to it stay valid even while other statics are destroyed at exit.
  static const SkinPackage* package = [] {
    auto* opened = new SkinPackage();
    const std::string_view bytes = embeddedSkinBytes();
    opened->openMemory(bytes.data(), bytes.size());
    return opened;
  }();
  return *package;
}

} // namespace zk::kit
