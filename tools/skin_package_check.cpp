/*
 * Joins the kit's findings, a missing configuration block and unusable signing keys in one list,
 * prints it and returns its length.
 */
#include "skin_package_check.h"

#include "engine/signing_keys.h"
#include "kit/layout_check.h"
#include "kit/skin_package.h"

namespace zk::tools {

std::size_t reportPackageProblems(const kit::SkinPackage& package, const std::string& where, std::FILE* out) {
  kit::PackageCheck check = kit::checkPackage(package);
  if (!package.contains(kit::kConfigurationBlock))
    check.problems.push_back({kit::kConfigurationBlock, 0, "missing: the product configuration block"});
  // Signing keys are optional: a package without the entry adds no problem here.
  if (package.contains(engine::kPackageSigningKeys)) {
    std::string pem;
    const kit::PackageResult read = package.read(engine::kPackageSigningKeys, pem);
    engine::SigningKeys keys;
    // The PEM text is parsed only after a successful read; a failed read counts as unreadable keys
    // and is reported the same way.
    const engine::SigningKeys::Load load =
        read == kit::PackageResult::ok ? keys.parse(pem) : engine::SigningKeys::Load::unreadable;
    if (load != engine::SigningKeys::Load::ok)
      check.problems.push_back({engine::kPackageSigningKeys, 0, engine::SigningKeys::describe(load)});
  }
  for (const kit::LayoutDiagnostic& problem : check.problems)
    std::fprintf(out, "%s%s\n", where.c_str(), problem.text().c_str());
  return check.problems.size();
}

} // namespace zk::tools
