#include "language/language_table.h"

#include <gtest/gtest.h>
#include <string>

#include "kit/combo.h"
#include "kit/embedded_package.h"
#include "kit/layout_builder.h"
#include "kit/list_label_element.h"
#include "kit/skin_package.h"

namespace {

using zk::language::kLanguageCount;
using zk::language::languageEntry;

// The table names controls, files and labels of the skin package; they
// must be there, or a language silently loses its texts or licence.
TEST(LanguageTable, AgreesWithTheSkinPackage) {
  const zk::kit::SkinPackage& package = zk::kit::embeddedSkinPackage();
  zk::kit::BuiltLayout main;
  ASSERT_EQ(zk::kit::LayoutBuilder(package).build("InstallMainWnd.xml", main), zk::kit::BuildResult::ok);
  auto* list = dynamic_cast<zk::kit::Combo*>(main.root->findByName("language_combox"));
  ASSERT_NE(list, nullptr);
  std::string configuration;
  ASSERT_EQ(package.read("configure\\configure.xml", configuration), zk::kit::PackageResult::ok);

  for (int index = 0; index < kLanguageCount; ++index) {
    const auto* entry = languageEntry(index);
    ASSERT_NE(entry, nullptr);
    SCOPED_TRACE(entry->fileName);
    ASSERT_NE(list->item(index), nullptr);
    EXPECT_EQ(list->item(index)->text(), entry->itemText);
    EXPECT_TRUE(package.contains(zk::language::languageFilePath(index)));
    EXPECT_NE(main.root->findByName(entry->licenceHolder), nullptr);
    if (!entry->thankYouLabel.empty()) {
      EXPECT_NE(configuration.find("name=\"" + std::string(entry->thankYouLabel) + "\""), std::string::npos);
    }
  }
  EXPECT_EQ(list->item(kLanguageCount), nullptr);
}

TEST(LanguageTable, IndexOutsideTheTableHasNoLanguage) {
  for (const int index : {-1, kLanguageCount, 1000}) {
    EXPECT_EQ(languageEntry(index), nullptr) << index;
    EXPECT_EQ(zk::language::languageFilePath(index), "") << index;
  }
  EXPECT_EQ(zk::language::languageFilePath(4), "language\\language_german.xml");
}

} // namespace
