// The check of a skin package that the build runs: every layout (a file
// whose root is Window, and every file it includes) and every language file
// (language/*.xml) is built, and every problem is reported with its file and
// line: a file that does not parse, an unknown control, attribute or
// include, a bad attribute value. Included files are checked through the
// layouts that include them.
#pragma once

#include <string>
#include <vector>

#include "kit/layout_builder.h"

namespace zk::kit {

class SkinPackage;

struct PackageCheck {
  std::vector<std::string> checked; // files built, in order
  std::vector<LayoutDiagnostic> problems;
};

PackageCheck checkPackage(const SkinPackage& package);

} // namespace zk::kit
