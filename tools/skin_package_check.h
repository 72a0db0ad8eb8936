// The check that both skin tools run on a package: zk-skin-check in the
// build, zk-skin-pack --into before it packs a maker's package into a
// program. The layout check of the window kit (layouts, language files,
// pictures, the configuration block); the configuration block must be there
// (without it the installer has no product); and the signing keys: a
// package that carries configure/signing_keys.pem makes the installer
// require signatures by those keys, so keys it cannot use would refuse
// every setup program.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace zk::kit {
class SkinPackage;
}

namespace zk::tools {

// Prints each problem on out as where + "file:line: message" and returns
// how many there were (0: the package passes).
std::size_t reportPackageProblems(const kit::SkinPackage& package, const std::string& where, std::FILE* out);

} // namespace zk::tools
