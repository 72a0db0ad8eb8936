/*
 * Holds two constant tables and the lookups over them. A Windows language id goes through
 * countryOf, which finds its row in the country table and yields a language index; that index then
 * selects a row of the language table through languageEntry or languageFilePath. The two tables
 * are tied only by position, so reordering the languages means renumbering the last column of the
 * countries. Nothing here changes at run time, so calls need no order or locking.
 */
#include "language/language_table.h"

#include <array>

namespace zk::language {

namespace {

// The row position is the language index. A row too many fails to compile, but a missing one
// leaves an empty entry at the end. No country row carries index 2, so countryOf never yields
// Chinese.
constexpr std::array<LanguageEntry, kLanguageCount> kLanguages{{
    {" English", "language_english.xml", "license_english", 1095, "ChangeLanguageToEnglish", "1033", "en",
     "product_url_english"},
    {" 日本語", "language_japanese.xml", "license_japanese", 1095, "ChangeLanguageToJapanese", "1041", "ja",
     "product_url_japanese"},
    // The Chinese item is hidden in the list; its event label is the English one.
    {" 简体中文", "language_chinese.xml", "license_chinese", 1590, "ChangeLanguageToEnglish", "1000", "zhcn", ""},
    {" Español", "language_spanish.xml", "license_spanish", 1165, "ChangeLanguageToSpanish", "1034", "es",
     "product_url_spanish"},
    {" Deutsch", "language_german.xml", "license_german", 1210, "ChangeLanguageToGerman", "1031", "de",
     "product_url_german"},
    {" Français", "language_french.xml", "license_french", 1135, "ChangeLanguageToFrench", "1036", "fr",
     "product_url_french"},
    {" Русский", "language_russian.xml", "license_russian", 1150, "ChangeLanguageToRussian", "1049", "ru",
     "product_url_russian"},
    {" Português", "language_portuguese.xml", "license_portuguese", 1070, "ChangeLanguageToPortuguese", "1046", "pt",
     "product_url_portuguese"},
}};

// Names are sent to the analytics collector exactly as written here
// ("bolivia" included).
constexpr CountryEntry kCountries[] = {
    {1033, "America", 0},
    {2057, "Britain", 0},
    {3081, "Australia", 0},
    {4105, "Canada", 0},
    {5129, "New Zealand", 0},
    {6153, "Ireland", 0},
    {7177, "S. Africa", 0},
    {8201, "Jamaica", 0},
    {9225, "Caribbean", 0},
    {10249, "Belize", 0},
    {11273, "Trinidad", 0},
    {1041, "Japan", 1},
    {1034, "Spain", 3},
    {2058, "Mexico", 3},
    {3082, "Spain", 3},
    {4106, "Guatemala", 3},
    {5130, "Costa Rica", 3},
    {6154, "Panama", 3},
    {7178, "Dominican Republic", 3},
    {8202, "Venezuela", 3},
    {9226, "Columbia", 3}, // the table's own spelling, as are "bolivia" and "Salvatore"; keep them
    {10250, "Peru", 3},
    {11274, "Argentina", 3},
    {12298, "Ecuador", 3},
    {13322, "Chile", 3},
    {14346, "Uruguay", 3},
    {15370, "Paraguay", 3},
    {16394, "bolivia", 3},
    {17418, "Salvatore", 3},
    {18442, "Honduras", 3},
    {19466, "Nicaragua", 3},
    {20490, "Puerto Rico", 3},
    {1031, "Germany", 4},
    {2055, "Switzerland", 4},
    {3079, "Austria", 4},
    {4103, "Luxembourg", 4},
    {5127, "Liechtenstein", 4},
    {1036, "France", 5},
    {2060, "Belgium", 5},
    {3084, "Canada", 5},
    {4108, "Switzerland", 5},
    {5132, "Luxembourg", 5},
    {1049, "Russia", 6},
    {1046, "Brazil", 7},
    {2070, "Portugal", 7},
};

} // namespace

const LanguageEntry* languageEntry(int index) {
  // Checked before the cast, since a negative index would turn into a huge size_t.
  if (index < 0 || index >= kLanguageCount) return nullptr;
  return &kLanguages[static_cast<size_t>(index)];
}

std::string languageFilePath(int index) {
  const LanguageEntry* entry = languageEntry(index);
  // Index 4 gives "language\language_german.xml"; the doubled backslash is one character.
  return entry ? "language\\" + std::string(entry->fileName) : std::string();
}

std::span<const CountryEntry> countryTable() { return kCountries; }

Country countryOf(unsigned languageId) {
  for (const CountryEntry& entry : kCountries) {
    // The id decides, not the name: Canada is 4105 with English (0) and 3084 with French (5).
    if (entry.languageId == languageId) return {std::string(entry.country), entry.languageIndex};
  }
  // An unlisted id such as 1043 gives "Unknown--1043" and index 0, so the index is valid for
  // languageEntry in either case.
  return {"Unknown--" + std::to_string(languageId), 0};
}

} // namespace zk::language
