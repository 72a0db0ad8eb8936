// The eight interface languages of the installer and the country table that
// maps a Windows language id to a country name and one of those languages.
//
// The language index 0..7 is also the position of the language's item in the
// list "language_combox". Everything language-dependent is looked up by it:
// the list item, the language file of the skin package, the licence holder
// control and the height its text needs, the "LanguageSetting" event label,
// the ids the product's setup program understands, and the label of the
// configuration block that holds the thank-you page.
//
// Threads: constant tables, any thread.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zk::language {

inline constexpr int kLanguageCount = 8;

struct LanguageEntry {
  std::string_view itemText;      // " English" (the list items begin with a blank)
  std::string_view fileName;      // "language_english.xml", in the folder "language\\"
  std::string_view licenceHolder; // control whose text is the licence
  int licenceHeight = 0;          // fixed height of "license_text_layout"
  std::string_view settingLabel;  // label of the "LanguageSetting" event
  std::string_view nsisId;        // "NSIS:Language" value
  std::string_view innoCode;      // "Inno Setup: Language" value
  std::string_view thankYouLabel; // configuration label of the thank-you page; empty: none
};

// The entry of index 0..7; null for any other index.
const LanguageEntry* languageEntry(int index);

// The language file's path in the skin package ("language\\" + file name);
// empty for an index outside 0..7.
std::string languageFilePath(int index);

struct CountryEntry {
  unsigned languageId; // Windows LANGID, decimal
  std::string_view country;
  int languageIndex;
};

// The 45 listed language ids, grouped by language.
std::span<const CountryEntry> countryTable();

struct Country {
  std::string label;     // the country name, or "Unknown--" + the id in decimal
  int languageIndex = 0; // 0 (English) for an unlisted id
};

// The country and language of an interface language id.
Country countryOf(unsigned languageId);

} // namespace zk::language
