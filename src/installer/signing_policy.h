// Whether the installation requires the setup program to be signed, and by
// which keys. The keys come from the file that the setting ZK_SIGNING_KEYS
// names, or else from "configure/signing_keys.pem" in the skin package.
// With neither, no signature is required and the installation runs as it
// always did. A key source that is there but unusable still requires a
// signature, which then cannot verify: a broken deployment installs
// nothing rather than anything.
//
// Threads: any thread (the package's readers are thread-safe).
#pragma once

#include <string>

#include "engine/signing_keys.h"

namespace zk::kit {
class SkinPackage;
}

namespace zk::installer {

using engine::kPackageSigningKeys;

struct SigningPolicy {
  bool required = false;
  engine::SigningKeys keys; // empty when not required or the source is unusable
  std::string source;       // the file or package entry the keys came from
  std::string problem;      // why the source gave no keys; empty when it did
};

// package may be null (no package: only the setting counts).
SigningPolicy signingPolicy(const kit::SkinPackage* package);

} // namespace zk::installer
