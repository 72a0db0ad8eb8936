// The check of a skin package that the build runs, and that zk-skin-pack
// runs before it packs a maker's package into a program: every layout (a
// file whose root is Window, and every file it includes) and every language
// file (language/*.xml) is built, every picture (*.png, *.bmp) is decoded,
// and so is the product configuration block (configure/configure.xml) when
// no layout includes it. Every problem is reported with its file and line: a
// file that does not parse, an unknown control, attribute or include, a bad
// attribute value, a picture that does not decode.
// Included files are checked through the layouts that include them.
#pragma once

#include <string>
#include <vector>

#include "kit/layout_builder.h"

namespace zk::kit {

class SkinPackage;

// The product configuration block: labels the main window includes.
inline constexpr const char* kConfigurationBlock = "configure/configure.xml";

struct PackageCheck {
  std::vector<std::string> checked; // files built, in order
  std::vector<LayoutDiagnostic> problems;
};

PackageCheck checkPackage(const SkinPackage& package);

} // namespace zk::kit
