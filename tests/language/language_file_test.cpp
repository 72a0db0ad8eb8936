#include "language/language_file.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "kit/embedded_package.h"
#include "kit/headless_host.h"
#include "language/language_fixtures.h"
#include "language/language_table.h"
#include "language/language_texts.h"

namespace {

using zk::language::LanguageFile;
using zk::language::LanguageFileResult;
using zk::language::LanguageLabel;
using zk::language::readLanguageFile;

std::vector<std::string> namesOf(const std::vector<LanguageLabel>& labels) {
  std::vector<std::string> names;
  for (const auto& label : labels) names.push_back(label.name);
  return names;
}

const std::vector<std::string> kInstallKeys = {
    "select_language_text", "install_btn",  "install_setting", "license_link",      "browser_btn",
    "space_need",           "space_free",   "install_label",   "install_path_text", "install_minbtn",
    "install_closebtn",     "finish_label", "install_failed",  "start_app",         "agree_improvement",
    "anima_text_1",         "anima_text_2", "anima_text_3",    "install_minimize"};
const std::vector<std::string>& kMessageKeys = zk::uitest::messagePageKeys();

std::vector<std::string> firstOf(const std::vector<std::string>& keys, size_t count) {
  return {keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(count)};
}

TEST(LanguageFile, EveryShippedLanguageHasItsKeysInOrder) {
  const auto& package = zk::kit::embeddedSkinPackage();
  for (int index = 0; index < zk::language::kLanguageCount; ++index) {
    SCOPED_TRACE(index);
    LanguageFile file;
    ASSERT_EQ(readLanguageFile(package, index, file), LanguageFileResult::ok);
    ASSERT_TRUE(file.installPage && file.messagePage);
    const bool chinese = index == 2; // no slide captions, only the first fourteen message texts
    std::vector<std::string> chineseInstallKeys = firstOf(kInstallKeys, 15);
    chineseInstallKeys.push_back(kInstallKeys.back());
    EXPECT_EQ(namesOf(*file.installPage), chinese ? chineseInstallKeys : kInstallKeys);
    EXPECT_EQ(namesOf(*file.messagePage), chinese ? firstOf(kMessageKeys, 14) : kMessageKeys);
    for (const auto& label : *file.installPage) EXPECT_FALSE(label.text.empty()) << label.name;
  }
}

TEST(LanguageFile, EnglishTextsAreReadExactly) {
  LanguageFile file;
  ASSERT_EQ(readLanguageFile(zk::kit::embeddedSkinPackage(), 0, file), LanguageFileResult::ok);
  EXPECT_EQ(file.messageText("AppExistDesText"),
            "{f 1}Lumivo is running now. If you want to re-install it\xEF\xBC\x8C please close it firstly!{/c}{/f}");
  EXPECT_EQ(file.messageText("InstallRunTimeOutDesText"),
            "{f 1}It takes more time than expected to install it. As the installation file may be corrupt or "
            "missing, please install it  again!{/c}{/f}");
  EXPECT_EQ(file.messageText("FinshDesText"), "");
  EXPECT_EQ(file.messageText("NoSuchKey"), "");
  const auto texts = zk::language::installPageTexts(*file.installPage);
  EXPECT_EQ(texts.progressTemplate,
            "{f 4}{c #000000}Installing, please wait...{/c} {/f}{f 0}{c #0ab3cb}%0.f%%{/c}{/f}"
            "{f 4}{c #000000} completed.{/c}{/f}");
  EXPECT_EQ(texts.spaceNeedTemplate, "Space required : 2.3M");
  EXPECT_EQ(texts.spaceFreeTemplate, "Space available : %.1fGB");
  EXPECT_EQ(texts.installFailedText, "Install failed, please install again!");
}

// The shipped English file, changed by edit.
std::string editedEnglish(const std::function<void(std::string&)>& edit) {
  std::string text;
  zk::kit::embeddedSkinPackage().read("language\\language_english.xml", text);
  edit(text);
  return text;
}

void eraseGroup(std::string& text, const std::string& name) {
  const auto begin = text.find("<VerticalLayout name=\"" + name + "\">");
  const auto end = text.find("</VerticalLayout>", begin);
  ASSERT_NE(begin, std::string::npos);
  text.erase(begin, end + std::string("</VerticalLayout>").size() - begin);
}

TEST(LanguageFile, FaultsAreReportedSoCallersKeepTheirTexts) {
  LanguageFile shipped;
  ASSERT_EQ(readLanguageFile(zk::kit::embeddedSkinPackage(), 0, shipped), LanguageFileResult::ok);
  const struct {
    const char* what;
    std::string content; // of language/language_english.xml; "-" for no such file
    LanguageFileResult result;
    bool install;
    bool message;
  } cases[] = {
      {"byte-order mark", "\xEF\xBB\xBF" + editedEnglish([](std::string&) {}), LanguageFileResult::ok, true, true},
      {"no install_page", editedEnglish([](std::string& t) { eraseGroup(t, "install_page"); }), LanguageFileResult::ok,
       false, true},
      {"no message_page", editedEnglish([](std::string& t) { eraseGroup(t, "message_page"); }), LanguageFileResult::ok,
       true, false},
      {"missing", "-", LanguageFileResult::notFound, false, false},
      {"not XML", "<VerticalLayout><Label name=\"x\"", LanguageFileResult::notParsed, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto files = zk::uitest::embeddedFiles();
    files.erase("language/language_english.xml");
    if (c.content != "-") files["language/language_english.xml"] = c.content;
    zk::uitest::PackageOf package(files);
    LanguageFile file;
    file.installPage.emplace(); // whatever was there before is replaced
    EXPECT_EQ(readLanguageFile(package.package(), 0, file), c.result);
    EXPECT_EQ(file.installPage.has_value(), c.install);
    EXPECT_EQ(file.messagePage.has_value(), c.message);
    if (c.install) {
      EXPECT_EQ(*file.installPage, *shipped.installPage);
    }
    if (c.message) {
      EXPECT_EQ(*file.messagePage, *shipped.messagePage);
    }
  }
  LanguageFile none;
  EXPECT_EQ(readLanguageFile(zk::kit::embeddedSkinPackage(), 8, none), LanguageFileResult::notFound);
}

TEST(LanguageTexts, AppliedFromTheLastLabelToTheFirst) {
  const std::vector<LanguageLabel> page = {
      {"msg_describe", "first"},  {"install_label", "progress %0.f"},  {"no_such_control", "x"},   {"btn_yes", "Yes!"},
      {"msg_describe", "second"}, {"install_label", "later progress"}, {"space_free", "%.1f free"}};
  const auto texts = zk::language::installPageTexts(page);
  const std::vector<LanguageLabel> reversed(page.rbegin(), page.rend());
  EXPECT_EQ(texts.applications, reversed);
  // As for the controls, the first label of a name wins.
  EXPECT_EQ(texts.progressTemplate, "progress %0.f");
  EXPECT_EQ(texts.spaceFreeTemplate, "%.1f free");
  EXPECT_EQ(texts.spaceNeedTemplate, std::nullopt);

  zk::kit::HeadlessHost host;
  host.setPackage(&zk::kit::embeddedSkinPackage());
  zk::uitest::RecordingOwner window;
  ASSERT_TRUE(window.create(host, nullptr, {"texts"}));
  EXPECT_EQ(zk::language::applyTo(texts, window.core()), 3);
  EXPECT_EQ(window.findControl("msg_describe")->text(), "first");
  EXPECT_EQ(window.findControl("btn_yes")->text(), "Yes!");
  EXPECT_EQ(window.findControl("btn_no")->text(), "No"); // untouched
}

} // namespace
