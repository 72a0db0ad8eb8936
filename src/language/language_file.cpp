/*
 * Reads a language file by building it as a layout tree, copying the names and texts of three
 * named groups into plain lists and letting the tree go on return. A missing group is no error:
 * the read still answers ok and the group's list stays nullopt.
 */
#include "language/language_file.h"

#include "kit/container.h"
#include "kit/layout_builder.h"
#include "language/language_table.h"

namespace zk::language {

namespace {

// Takes direct children only. An empty container gives an empty list, which differs from the
// nullopt of a missing group.
std::optional<std::vector<LanguageLabel>> groupOf(kit::Control& root, std::string_view name) {
  kit::Control* group = root.findByName(name);
  // A control of that name that holds nothing cannot be the group.
  if (group == nullptr || !group->isContainer()) return std::nullopt;
  // The cast relies on the isContainer check above.
  const auto* container = static_cast<const kit::Container*>(group);
  std::vector<LanguageLabel> labels;
  labels.reserve(static_cast<size_t>(container->count()));
  for (int i = 0; i < container->count(); ++i) {
    const kit::Control* child = container->childAt(i);
    labels.push_back({child->name(), child->text()});
  }
  return labels;
}

} // namespace

std::string LanguageFile::messageText(std::string_view key) const {
  if (!messagePage) return {};
  for (const LanguageLabel& label : *messagePage) {
    if (label.name == key) return label.text;
  }
  return {};
}

LanguageFileResult readLanguageFile(const kit::SkinPackage& package, std::string_view path, LanguageFile& out) {
  // Cleared first, so a failed read leaves no texts of an earlier file behind.
  out = LanguageFile{};
  kit::BuiltLayout tree;
  switch (kit::LayoutBuilder(package).build(path, tree)) {
  case kit::BuildResult::ok: break;
  case kit::BuildResult::notFound: return LanguageFileResult::notFound;
  case kit::BuildResult::notParsed:
  case kit::BuildResult::noRoot: return LanguageFileResult::notParsed;
  }
  out.installPage = groupOf(*tree.root, "install_page");
  out.messagePage = groupOf(*tree.root, "message_page");
  out.connectingPage = groupOf(*tree.root, "connecting_page");
  return LanguageFileResult::ok;
}

LanguageFileResult readLanguageFile(const kit::SkinPackage& package, int languageIndex, LanguageFile& out) {
  const std::string path = languageFilePath(languageIndex);
  // An empty path means an index outside the table. The other overload is not reached then, so out
  // is cleared here.
  if (path.empty()) {
    out = LanguageFile{};
    return LanguageFileResult::notFound;
  }
  return readLanguageFile(package, path, out);
}

} // namespace zk::language
