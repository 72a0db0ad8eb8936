#include "language/ui_language.h"

#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>

#include "language/language_fixtures.h"
#include "language/language_table.h"
#include "support/scoped_env.h"

namespace {

using zk::language::countryOf;
using zk::language::userDefaultUILanguage;
using zk::test::ScopedEnv;

TEST(InterfaceLanguage, LocaleDecidesCountryAndLanguage) {
  const struct {
    const char* locale;
    unsigned id;
    const char* country;
    int index;
  } cases[] = {
      {"en_US.UTF-8", 1033, "America", 0},
      {"fr_CA.UTF-8", 3084, "Canada", 5},
      {"en_CA.UTF-8", 4105, "Canada", 0},
      {"zh_CN.UTF-8", 2052, "Unknown--2052", 0},
      {"de_CH.UTF-8", 2055, "Switzerland", 4},
      {"de_ch.utf8", 2055, "Switzerland", 4},
      {"de_BE.UTF-8", 1031, "Germany", 4}, // no id for the territory: the language's
      {"ja_JP.eucJP", 1041, "Japan", 1},
      {"es_ES.UTF-8", 3082, "Spain", 3},
      {"es_ES@tradnl", 1034, "Spain", 3},
      {"es_BO.UTF-8", 16394, "bolivia", 3},
      {"pt_BR.UTF-8", 1046, "Brazil", 7},
      {"pt_PT", 2070, "Portugal", 7},
      {"ru_RU.KOI8-R", 1049, "Russia", 6},
      {"sr_RS.UTF-8@latin", 9242, "Unknown--9242", 0},
      {"sr_RS.UTF-8", 10266, "Unknown--10266", 0},
      {"it_IT.UTF-8", 1040, "Unknown--1040", 0},
      {"ko_KR.UTF-8", 1042, "Unknown--1042", 0},
      {"C", 1033, "America", 0},
      {"C.UTF-8", 1033, "America", 0},
      {"POSIX", 1033, "America", 0},
      {"xx_YY.UTF-8", 1033, "America", 0},
      {"", 1033, "America", 0},
  };
  ScopedEnv messages("LC_MESSAGES", std::nullopt);
  ScopedEnv lang("LANG", std::nullopt);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    ScopedEnv all("LC_ALL", c.locale);
    const unsigned id = userDefaultUILanguage();
    EXPECT_EQ(id, c.id);
    const auto country = countryOf(id);
    EXPECT_EQ(country.label, c.country);
    EXPECT_EQ(country.languageIndex, c.index);
  }
}

TEST(InterfaceLanguage, LcAllThenLcMessagesThenLang) {
  using Value = std::optional<std::string>;
  const struct {
    Value all, messages, lang;
    unsigned id;
  } cases[] = {
      {"de_DE.UTF-8", "fr_FR.UTF-8", "ja_JP.UTF-8", 1031},
      {"C", "fr_FR.UTF-8", "ja_JP.UTF-8", 1033}, // set, though it names no language
      {"", "fr_FR.UTF-8", "ja_JP.UTF-8", 1036},  // set but empty counts as unset
      {std::nullopt, "fr_FR.UTF-8", "ja_JP.UTF-8", 1036},
      {std::nullopt, "", "ja_JP.UTF-8", 1041},
      {std::nullopt, std::nullopt, "ja_JP.UTF-8", 1041},
      {std::nullopt, std::nullopt, std::nullopt, 1033},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.all.value_or("(unset)") + " / " + c.messages.value_or("(unset)") + " / " +
                 c.lang.value_or("(unset)"));
    ScopedEnv all("LC_ALL", c.all);
    ScopedEnv messages("LC_MESSAGES", c.messages);
    ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(userDefaultUILanguage(), c.id);
  }
}

TEST(InterfaceLanguage, EveryLocaleOfTheTableFindsItsOwnIdAndEveryCountryHasALocale) {
  std::set<unsigned> reachable;
  for (const auto& entry : zk::language::localeLanguageTable()) {
    EXPECT_EQ(zk::language::languageIdOfLocale(entry.locale), entry.languageId) << entry.locale;
    reachable.insert(entry.languageId);
  }
  std::set<unsigned> listed;
  for (const auto& country : zk::language::countryTable()) {
    EXPECT_TRUE(listed.insert(country.languageId).second) << "listed twice: " << country.languageId;
    EXPECT_TRUE(reachable.count(country.languageId)) << "no locale gives " << country.languageId;
  }
  EXPECT_EQ(listed.size(), 45u);
}

} // namespace
