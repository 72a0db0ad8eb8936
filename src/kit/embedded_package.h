// The skin package of the program: the ZIP archive built from the folder
// skin/ at build time (and checked by the layout check), in the section
// .zk_skin of the program's own file, which no segment loads and which
// zk-skin-pack --into replaces in a built file (kit/skin_section.h). On
// first use the program opens its own file (/proc/self/exe, or without
// /proc the path it was started by, taken before main) and reads the
// section into memory.
//
// Link zk_skin_package to get it. Threads: any; the package is read on
// first use (thread-safe static initialisation).
#pragma once

#include <string>
#include <string_view>

namespace zk::kit {

class SkinPackage;

// The archive's bytes; empty when they could not be read.
std::string_view embeddedSkinBytes();

// The package opened from those bytes. A missing or damaged archive gives
// a package that is not open (isOpen() false); lookups then find nothing.
const SkinPackage& embeddedSkinPackage();

// Why the package is not open (the file and the fault); empty when it is.
std::string embeddedSkinProblem();

} // namespace zk::kit
