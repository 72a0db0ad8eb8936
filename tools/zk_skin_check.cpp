// zk-skin-check ARCHIVE: the build's check of the skin package (see
// skin_package_check.h). Prints each problem as "skin/file:line: message".
// Exit 0 when there is none, 1 otherwise (the build then fails), 2 when the
// archive cannot be read.
#include <cstdio>

#include "kit/skin_package.h"
#include "skin_package_check.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zk-skin-check ARCHIVE\n");
    return 2;
  }
  zk::kit::SkinPackage package;
  const zk::kit::PackageResult opened = package.openFile(argv[1]);
  if (opened != zk::kit::PackageResult::ok) {
    std::fprintf(stderr, "zk-skin-check: %s: %s\n", argv[1], zk::kit::describe(opened));
    return 2;
  }
  if (const std::size_t problems = zk::tools::reportPackageProblems(package, "skin/", stderr); problems > 0) {
    std::fprintf(stderr, "zk-skin-check: %zu problem(s) in the skin package\n", problems);
    return 1;
  }
  return 0;
}
