/*
 * Turns the environment's locale name into a Windows language id. userDefaultUILanguage takes the
 * name from interfaceLocale, hands it to languageIdOfLocale and replaces the answer 0 by the
 * default id. The name is split into language, territory and modifier in the letter case of
 * kLocales, because the search compares exactly, and the parts are then tried from the most
 * specific combination down to the language alone. Nothing is kept between calls, so a changed
 * environment shows in the next one.
 */
#include "language/ui_language.h"

#include <cstdlib>

namespace zk::language {

namespace {

// Territories are upper case, languages and modifiers lower case, as the
// lookup normalises them. Where Windows has a language id for a script or
// sort order rather than a territory, a modifier stands for it.
constexpr LocaleLanguage kLocales[] = {
    // English
    {"en", 1033},
    {"en_US", 1033},
    {"en_GB", 2057},
    {"en_AU", 3081},
    {"en_CA", 4105},
    {"en_NZ", 5129},
    {"en_IE", 6153},
    {"en_ZA", 7177},
    {"en_JM", 8201},
    // Windows has one id for the Caribbean; these are its territories with locales.
    {"en_AG", 9225},
    {"en_BB", 9225},
    {"en_BS", 9225},
    {"en_DM", 9225},
    {"en_GD", 9225},
    {"en_KN", 9225},
    {"en_LC", 9225},
    {"en_VC", 9225},
    {"en_BZ", 10249},
    {"en_TT", 11273},
    {"en_ZW", 12297},
    {"en_PH", 13321},
    {"en_HK", 15369},
    {"en_IN", 16393},
    {"en_MY", 17417},
    {"en_SG", 18441},
    // Japanese
    {"ja", 1041},
    {"ja_JP", 1041},
    // Spanish: es_ES is the modern sort (3082); the traditional sort has an id of its own.
    {"es", 3082},
    {"es_ES", 3082},
    {"es_ES@tradnl", 1034},
    {"es_MX", 2058},
    {"es_GT", 4106},
    {"es_CR", 5130},
    {"es_PA", 6154},
    {"es_DO", 7178},
    {"es_VE", 8202},
    {"es_CO", 9226},
    {"es_PE", 10250},
    {"es_AR", 11274},
    {"es_EC", 12298},
    {"es_CL", 13322},
    {"es_UY", 14346},
    {"es_PY", 15370},
    {"es_BO", 16394},
    {"es_SV", 17418},
    {"es_HN", 18442},
    {"es_NI", 19466},
    {"es_PR", 20490},
    {"es_US", 21514},
    // German
    {"de", 1031},
    {"de_DE", 1031},
    {"de_CH", 2055},
    {"de_AT", 3079},
    {"de_LU", 4103},
    {"de_LI", 5127},
    // French
    {"fr", 1036},
    {"fr_FR", 1036},
    {"fr_BE", 2060},
    {"fr_CA", 3084},
    {"fr_CH", 4108},
    {"fr_LU", 5132},
    {"fr_MC", 6156},
    // Russian
    {"ru", 1049},
    {"ru_RU", 1049},
    // Portuguese
    {"pt", 1046},
    {"pt_BR", 1046},
    {"pt_PT", 2070},
    // Languages the installer has no texts for: their ids reach the
    // "Unknown--" rule of the country table.
    {"zh", 2052},
    {"zh_CN", 2052},
    {"zh_TW", 1028},
    {"zh_HK", 3076},
    {"zh_SG", 4100},
    {"zh_MO", 5124},
    {"ko", 1042},
    {"ko_KR", 1042},
    {"it", 1040},
    {"it_IT", 1040},
    {"it_CH", 2064},
    {"nl", 1043},
    {"nl_NL", 1043},
    {"nl_BE", 2067},
    {"pl", 1045},
    {"pl_PL", 1045},
    {"tr", 1055},
    {"tr_TR", 1055},
    {"sv", 1053},
    {"sv_SE", 1053},
    {"sv_FI", 2077},
    {"da", 1030},
    {"da_DK", 1030},
    {"nb", 1044},
    {"nb_NO", 1044},
    {"no", 1044},
    {"no_NO", 1044},
    {"nn", 2068},
    {"nn_NO", 2068},
    {"fi", 1035},
    {"fi_FI", 1035},
    {"cs", 1029},
    {"cs_CZ", 1029},
    {"sk", 1051},
    {"sk_SK", 1051},
    {"hu", 1038},
    {"hu_HU", 1038},
    {"el", 1032},
    {"el_GR", 1032},
    {"he", 1037},
    {"he_IL", 1037},
    {"iw", 1037},
    {"iw_IL", 1037},
    {"ar", 1025},
    {"ar_SA", 1025},
    {"ar_EG", 3073},
    {"ar_AE", 14337},
    {"th", 1054},
    {"th_TH", 1054},
    {"vi", 1066},
    {"vi_VN", 1066},
    {"id", 1057},
    {"id_ID", 1057},
    {"ms", 1086},
    {"ms_MY", 1086},
    {"uk", 1058},
    {"uk_UA", 1058},
    {"ro", 1048},
    {"ro_RO", 1048},
    {"bg", 1026},
    {"bg_BG", 1026},
    {"hr", 1050},
    {"hr_HR", 1050},
    {"sl", 1060},
    {"sl_SI", 1060},
    {"sr", 10266},
    {"sr_RS", 10266},
    {"sr_RS@latin", 9242},
    {"lt", 1063},
    {"lt_LT", 1063},
    {"lv", 1062},
    {"lv_LV", 1062},
    {"et", 1061},
    {"et_EE", 1061},
    {"ca", 1027},
    {"ca_ES", 1027},
    {"eu", 1069},
    {"eu_ES", 1069},
    {"gl", 1110},
    {"gl_ES", 1110},
    {"hi", 1081},
    {"hi_IN", 1081},
    {"fa", 1065},
    {"fa_IR", 1065},
    {"is", 1039},
    {"is_IS", 1039},
};

// ASCII only, so the result does not depend on the C locale of the process; other bytes pass
// unchanged.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Compares exactly, so the caller brings locale in the table's letter case. 0 can mean "not found"
// because no entry has that id.
unsigned find(const std::string& locale) {
  for (const LocaleLanguage& entry : kLocales) {
    if (entry.locale == locale) return entry.languageId;
  }
  return 0;
}

// Null for unset and for empty alike, so the caller's loop goes on to the next variable. The
// pointer leads into the environment and has to be copied before anything changes that.
const char* variable(const char* name) {
  const char* value = std::getenv(name);
  return (value != nullptr && *value != '\0') ? value : nullptr;
}

} // namespace

std::span<const LocaleLanguage> localeLanguageTable() { return kLocales; }

// For "de_ch.UTF-8@euro" the parts become "de", "CH" and "euro"; "de_CH@euro" is not in the table,
// so "de_CH" answers 2055.
unsigned languageIdOfLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]
  std::string language;
  std::string territory;
  std::string modifier;
  // Where the next kept character goes; it moves only forward, from the language to the territory
  // or the modifier.
  std::string* part = &language;
  bool inCodeset = false;
  for (const char c : locale) {
    // Only the underscore that ends the language separates; one inside a codeset is dropped with
    // it.
    if (c == '_' && part == &language && !inCodeset) {
      part = &territory;
    } else if (c == '.' && !inCodeset && part != &modifier) {
      inCodeset = true;
    } else if (c == '@' && part != &modifier) {
      // This ends a codeset too, so characters are kept again.
      part = &modifier;
      inCodeset = false;
    } else if (!inCodeset) {
      *part += part == &territory ? upper(c) : lower(c);
    }
  }
  // An empty name, or one such as "_US", has no language to look up.
  if (language.empty()) return 0;
  const std::string suffix = modifier.empty() ? std::string() : "@" + modifier;
  if (!territory.empty()) {
    // Without a modifier this would be the same search as the next one.
    if (!suffix.empty()) {
      if (const unsigned id = find(language + "_" + territory + suffix)) return id;
    }
    if (const unsigned id = find(language + "_" + territory)) return id;
  }
  if (!suffix.empty()) {
    // "sr_ME@latin" gets this far, finds no "sr@latin" and ends with "sr", 10266.
    if (const unsigned id = find(language + suffix)) return id;
  }
  return find(language);
}

// The first variable with a value decides, even if its locale is unknown: with LC_ALL=C and
// LANG=de_DE the answer is "C", which userDefaultUILanguage turns into 1033.
std::string interfaceLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = variable(name)) return value;
  }
  return {};
}

unsigned userDefaultUILanguage() {
  const unsigned id = languageIdOfLocale(interfaceLocale());
  return id != 0 ? id : kDefaultLanguageId;
}

} // namespace zk::language
