// A language file of the skin package, read into plain lists.
//
// The file ("language\\language_german.xml") uses the element vocabulary of
// the layouts: somewhere inside it a VerticalLayout named "install_page"
// holds one Label per text of the main window (name = the control that
// receives the text), and one named "message_page" holds the texts of the
// message box (name = the text key). A byte-order mark may precede the XML.
// The file is built with the kit's layout builder into a tree that belongs
// to no window, copied into the lists below and freed; callers keep only the
// lists.
//
// Threads: any (the skin package serialises its reads).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::kit {
class SkinPackage;
}

namespace zk::language {

// One child of a group: its name and text.
struct LanguageLabel {
  std::string name;
  std::string text;
  bool operator==(const LanguageLabel&) const = default;
};

struct LanguageFile {
  // The children of each group in document order; nullopt when the file has
  // no such group.
  std::optional<std::vector<LanguageLabel>> installPage;
  std::optional<std::vector<LanguageLabel>> messagePage;
  // "connecting_page": one label per text of the connecting window, named
  // after its control.
  std::optional<std::vector<LanguageLabel>> connectingPage;

  // The text of the first "message_page" label of that name; empty when the
  // group or the label is missing.
  std::string messageText(std::string_view key) const;
};

enum class LanguageFileResult {
  ok = 0,
  notFound,  // no such file in the package (or no language of that index)
  notParsed, // not well-formed XML, or no control in it
};

// Reads the file at path (a package path such as "language\\language_english.xml").
// On failure out is left empty.
LanguageFileResult readLanguageFile(const kit::SkinPackage& package, std::string_view path, LanguageFile& out);

// Reads the file of language index 0..7 (language_table.h).
LanguageFileResult readLanguageFile(const kit::SkinPackage& package, int languageIndex, LanguageFile& out);

} // namespace zk::language
