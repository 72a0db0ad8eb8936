#include "kit/layout_check.h"

#include <set>
#include <tinyxml2.h>

#include "kit/control.h"
#include "kit/image_cache.h"
#include "kit/skin_package.h"

namespace zk::kit {

namespace {

bool isXml(const std::string& name) { return SkinPackage::normalise(name).ends_with(".xml"); }

bool isPicture(const std::string& name) {
  const std::string normalised = SkinPackage::normalise(name);
  return normalised.ends_with(".png") || normalised.ends_with(".bmp");
}

bool isLanguageFile(const std::string& name) { return SkinPackage::normalise(name).starts_with("language/"); }

// Whether the file's root element is Window (a layout of its own).
bool isWindowLayout(const SkinPackage& package, const std::string& name) {
  std::string content;
  if (package.read(name, content) != PackageResult::ok) return false;
  tinyxml2::XMLDocument document;
  if (document.Parse(content.data(), content.size()) != tinyxml2::XML_SUCCESS) return true; // reported by build
  const tinyxml2::XMLElement* root = document.RootElement();
  return root && std::string_view(root->Name()) == "Window";
}

} // namespace

PackageCheck checkPackage(const SkinPackage& package) {
  struct Built {
    std::string name;
    BuiltLayout layout;
  };
  std::vector<Built> built;
  std::set<std::string> included;
  for (const std::string& name : package.entries()) {
    if (!isXml(name)) continue;
    if (!isLanguageFile(name) && !isWindowLayout(package, name)) continue;
    Built& one = built.emplace_back(Built{name, {}});
    LayoutBuilder(package).build(name, one.layout);
    for (const std::string& file : one.layout.included) included.insert(SkinPackage::normalise(file));
  }
  PackageCheck check;
  for (const Built& one : built) {
    // A file that others include (a Window of defaults only, say) is
    // checked where it is included, not as a window of its own.
    if (included.count(SkinPackage::normalise(one.name))) continue;
    check.checked.push_back(one.name);
    check.problems.insert(check.problems.end(), one.layout.diagnostics.begin(), one.layout.diagnostics.end());
  }
  // The block is checked where the main window includes it; a block that
  // nothing includes is built on its own.
  if (package.contains(kConfigurationBlock) && !included.count(SkinPackage::normalise(kConfigurationBlock))) {
    BuiltLayout block;
    LayoutBuilder(package).build(kConfigurationBlock, block);
    check.checked.push_back(kConfigurationBlock);
    check.problems.insert(check.problems.end(), block.diagnostics.begin(), block.diagnostics.end());
  }
  for (const std::string& name : package.entries()) {
    if (!isPicture(name)) continue;
    check.checked.push_back(name);
    std::string bytes;
    const PackageResult read = package.read(name, bytes);
    if (read != PackageResult::ok) {
      check.problems.push_back({name, 0, std::string("cannot be read: ") + describe(read)});
    } else if (!ImageCache::decode(bytes)) {
      check.problems.push_back({name, 0, "the picture does not load: no PNG or BMP image"});
    }
  }
  return check;
}

} // namespace zk::kit
