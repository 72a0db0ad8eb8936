#include "installer/signing_policy.h"

#include "kit/skin_package.h"
#include "platform/settings.h"

namespace zk::installer {

SigningPolicy signingPolicy(const kit::SkinPackage* package) {
  SigningPolicy policy;
  engine::SigningKeys::Load load = engine::SigningKeys::Load::ok;
  if (const std::string file = platform::setting("ZK_SIGNING_KEYS"); !file.empty()) {
    policy.required = true;
    policy.source = file;
    load = policy.keys.loadFile(file);
  } else if (package != nullptr && package->contains(kPackageSigningKeys)) {
    policy.required = true;
    policy.source = std::string("package:") + kPackageSigningKeys;
    std::string pem;
    load = package->read(kPackageSigningKeys, pem) == kit::PackageResult::ok ? policy.keys.parse(pem)
                                                                             : engine::SigningKeys::Load::unreadable;
  }
  if (load != engine::SigningKeys::Load::ok) policy.problem = engine::SigningKeys::describe(load);
  return policy;
}

} // namespace zk::installer
