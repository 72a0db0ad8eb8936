// The skin package: lookup by path with either separator and any case, the
// embedded archive, and damaged archives.
#include <gtest/gtest.h>

#include <cstring>

#include "kit/embedded_package.h"
#include "kit/skin_package.h"
#include "kit_fixtures.h"
#include "support/test_files.h"

namespace {

using namespace zk::kit;

// Checks what a SkinPackage answers when opened from a made-up archive, from the embedded one, and
// from bytes that are broken in different ways. Opening and reading fail separately: bytes without
// a usable archive structure are refused at open, while damage inside one entry shows only when
// that entry is read. The tests therefore compare exact PackageResult values and also look at the
// output string.
TEST(SkinPackage, LooksUpWithEitherSeparatorAndAnyCase) {
  const zk::kittest::PackageOf made({{"skin/button_Min.png", "min"},
                                     {"skin/btn_start_now.png", "start"},
                                     {"language/language_english.xml", "<x/>"},
                                     {"InstallMainWnd.xml", "<Window/>"}});
  const SkinPackage& package = made.package();
  const struct {
    const char* asked;
    const char* content; // null: not found
  } cases[] = {
      {"skin\\button_min.png", "min"},       {"skin/button_Min.png", "min"},
      {"SKIN\\BUTTON_MIN.PNG", "min"},       {"skin\\btn_Start_now.png", "start"},
      {"/skin/btn_start_now.png", "start"},  {"language\\language_english.xml", "<x/>"},
      {"./installmainwnd.xml", "<Window/>"}, {"skin\\missing.png", nullptr},
      {"button_min.png", nullptr},           {"", nullptr},
  };
  for (const auto& c : cases) {
    std::string content;
    const PackageResult result = package.read(c.asked, content);
    // A null content marks a path that must miss. "button_min.png" is one: the file exists under
    // skin/, but lookup needs the folder too and does not fall back to the bare name.
    if (c.content) {
      EXPECT_EQ(result, PackageResult::ok) << c.asked;
      EXPECT_EQ(content, c.content) << c.asked;
    } else {
      EXPECT_EQ(result, PackageResult::notFound) << c.asked;
    }
  }
}

TEST(SkinPackage, EmbeddedPackageHoldsTheWindowsAndLanguages) {
  const SkinPackage& package = embeddedSkinPackage();
  ASSERT_TRUE(package.isOpen());
  for (const char* name :
       {"InstallMainWnd.xml", "InstallSetting.xml", "InstallCustom.xml", "InstallFinished.xml", "InstallRunning.xml",
        "License.xml", "configure\\configure.xml", "MessageBox.xml", "transWnd.xml", "scrollbar.xml",
        "language\\language_english.xml", "language\\language_japanese.xml", "language\\language_russian.xml",
        "skin\\btn_Start_now.png", "skin\\button_min.png", "skin\\gif\\9.png"}) {
    EXPECT_TRUE(package.contains(name)) << name;
  }
  // Folders are entries of their own.
  const auto entries = package.entries();
  // std::find compares exactly, unlike contains(), so this also pins the stored form of a folder
  // name: forward slash, with one at the end.
  EXPECT_NE(std::find(entries.begin(), entries.end(), "skin/"), entries.end());
  EXPECT_FALSE(package.contains("skin\\light_git\\1.png"));
}

TEST(SkinPackage, RandomOrTruncatedBytesAreNoArchive) {
  const std::string noise = zk::test::randomBytes(4096, 7);
  const std::string_view embedded = embeddedSkinBytes();
  // A ZIP archive keeps its central directory at the end, so the first half still starts with
  // valid local headers but has lost the index.
  const std::string truncated(embedded.substr(0, embedded.size() / 2));
  for (const std::string* bytes : {&noise, &truncated}) {
    SkinPackage package;
    EXPECT_EQ(package.openMemory(bytes->data(), bytes->size()), PackageResult::notAnArchive);
    EXPECT_FALSE(package.isOpen());
    std::string content;
    // Reading after a failed open must be harmless and look like a missing entry.
    EXPECT_EQ(package.read("InstallMainWnd.xml", content), PackageResult::notFound);
  }
  SkinPackage missing;
  EXPECT_EQ(missing.openFile("/nonexistent/skin.zip"), PackageResult::notFound);
}

TEST(SkinPackage, DamagedEntryIsReportedNotReturned) {
  const std::string text(4000, 'x');
  zk::test::TempDir dir;
  zk::kittest::writeZip(dir.file("a.zip"), {{"a.xml", text + "<end/>"}});
  std::string bytes = zk::test::readFile(dir.file("a.zip"));
  // The first local header: 30 bytes, the name, the extra field, then data.
  uint16_t nameLength = 0;
  uint16_t extraLength = 0;
  std::memcpy(&nameLength, bytes.data() + 26, 2);
  std::memcpy(&extraLength, bytes.data() + 28, 2);
  // With the name "a.xml" and no extra field this gives 30 + 5 + 0 = 35, so the bytes changed
  // below are 37 and 38.
  const size_t data = 30u + nameLength + extraLength;
  // XOR with a nonzero value changes the byte whatever it held. Headers and directory stay intact,
  // which is why the open below still succeeds.
  bytes[data + 2] = static_cast<char>(bytes[data + 2] ^ 0x5A);
  bytes[data + 3] = static_cast<char>(bytes[data + 3] ^ 0xA5);

  SkinPackage package;
  ASSERT_EQ(package.openMemory(bytes.data(), bytes.size()), PackageResult::ok);
  std::string content;
  EXPECT_EQ(package.read("a.xml", content), PackageResult::entryDamaged);
  EXPECT_TRUE(content.empty());
}

} // namespace
