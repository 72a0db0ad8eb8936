#include "kit/layout_check.h"

#include <set>
#include <tinyxml2.h>

#include "kit/control.h"
#include "kit/skin_package.h"

namespace zk::kit {

namespace {

bool isXml(const std::string& name) { return SkinPackage::normalise(name).ends_with(".xml"); }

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
  return check;
}

} // namespace zk::kit
