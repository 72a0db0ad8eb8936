// The user's interface language as a Windows language id (LANGID), the way
// the language tables of the installer know languages.
//
// The locale that decides it is the one that decides the language of
// messages: LC_ALL, else LC_MESSAGES, else LANG (a variable that is set but
// empty counts as unset). Its name, language[_territory][.codeset][@modifier],
// is looked up in a table of locales: first with territory and modifier,
// then with the territory alone, then the language with its modifier, then
// the language alone ("de_BE" finds "de"). The codeset plays no part and
// letter case does not matter. A locale that names no language of the table
// (C, POSIX, none at all, an unknown language) counts as US English, 1033.
//
// Threads: any; the environment is read, never changed.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zk::language {

inline constexpr unsigned kDefaultLanguageId = 1033;

struct LocaleLanguage {
  std::string_view locale; // "de_CH", "de", "sr_RS@latin"
  unsigned languageId;     // its Windows LANGID
};

// Every locale the lookup knows, including one for each id of the country
// table (language_table.h).
std::span<const LocaleLanguage> localeLanguageTable();

// The language id of a locale name; 0 when the table knows no language of it.
unsigned languageIdOfLocale(std::string_view locale);

// LC_ALL, else LC_MESSAGES, else LANG; empty when none is set.
std::string interfaceLocale();

// The id of interfaceLocale(), or kDefaultLanguageId when it has none.
unsigned userDefaultUILanguage();

} // namespace zk::language
