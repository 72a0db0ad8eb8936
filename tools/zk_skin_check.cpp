// zk-skin-check ARCHIVE: the build's check of the skin package. Builds
// every layout and language file of the archive and prints each problem as
// "file:line: message". Exit 0 when there is none, 1 otherwise (the build
// then fails), 2 when the archive cannot be read.
#include <cstdio>

#include "kit/layout_check.h"
#include "kit/skin_package.h"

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
  const zk::kit::PackageCheck check = zk::kit::checkPackage(package);
  for (const auto& problem : check.problems) std::fprintf(stderr, "skin/%s\n", problem.text().c_str());
  if (!check.problems.empty()) {
    std::fprintf(stderr, "zk-skin-check: %zu problem(s) in the skin package\n", check.problems.size());
    return 1;
  }
  return 0;
}
