// The skin package linked into the executable: the ZIP archive built from
// the folder skin/ at build time (and checked by the layout check), placed
// in read-only data by an assembler file.
//
// Link zk_skin_package to get it. Threads: any; the package opens on first
// use (thread-safe static initialisation).
#pragma once

#include <string_view>

namespace zk::kit {

class SkinPackage;

// The archive's bytes.
std::string_view embeddedSkinBytes();

// The package opened from those bytes. A damaged archive gives a package
// that is not open (isOpen() false); lookups then find nothing.
const SkinPackage& embeddedSkinPackage();

} // namespace zk::kit
