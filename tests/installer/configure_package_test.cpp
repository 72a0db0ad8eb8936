// The product configuration from the package block: the shipped block read
// from the main window's control tree, the labels' number rule, absent
// labels, refused names, and clearContent.
#include <climits>
#include <gtest/gtest.h>

#include "config_fixture.h"
#include "kit/embedded_package.h"
#include "kit/layout_builder.h"
#include "kit/window_core.h"
#include "support/test_files.h"

namespace {

using zk::configtest::ConfigTest;
using zk::configtest::describe;
using zk::configtest::describeDefault;
using zk::configtest::lookupOf;

using ConfigPackage = ConfigTest;

// No value here equals the 46, 1033 and 102 that the tests construct with, and none is empty or
// zero, so a label that was not read shows in the comparison. Being a map, it can be copied and
// have one key overwritten for a single case.
const std::map<std::string, std::string> kEveryLabel = {
    {"Downloader_id", "48"},
    {"Software_id", "6"},
    {"Site_id", "101"},
    {"Language_id", "2052"},
    {"Software_name", "Zendrik Promo"},
    {"Software_version", "3.2"},
    {"Process_name", "Promo.exe"},
    {"Install_url", "http://www.zendrik.example/promo/install"},
    {"Download_url", "http://dl.zendrik.example/promo/PromoSetup.exe"},
    {"Extra_download_url", "http://www.zendrik.example/promo/PromoSetup.exe"},
    {"Banner_url", "http://www.zendrik.example/promo/banner.png"},
    {"Licensefile_url", "http://www.zendrik.example/promo/licence.txt"},
    {"Md5", "0123456789abcdef0123456789abcdef"},
    {"Filesize", "2048"},
    {"Md5_extra", "fedcba9876543210fedcba9876543210"},
    {"Cnet_download_url", "http://www.zendrik.example/promo/page.html"},
};

// Goes the whole way from the embedded package through the layout builder to the built controls,
// so a label control renamed in InstallMainWnd.xml or lost in building fails here. The tests below
// use hand-written maps and would not notice.
TEST_F(ConfigPackage, TheShippedBlockIsReadFromTheMainWindowsControls) {
  const zk::kit::SkinPackage& package = zk::kit::embeddedSkinPackage();
  zk::kit::BuiltLayout layout;
  ASSERT_EQ(zk::kit::LayoutBuilder(package).build("InstallMainWnd.xml", layout), zk::kit::BuildResult::ok);
  zk::kit::WindowCore core(&package);
  // The layout is moved out here, so from now on the control tree is reached through core.
  core.adopt(std::move(layout));

  // The arguments are the downloader id, the language id and the site id, in that order. The
  // software id is not among them and starts at 0.
  zk::installer::CConfigure configuration(46, 1033, 102);
  // loadFromFile asks for labels by name and knows nothing of controls. A control that is missing
  // has to become nullopt, which the configuration takes as an absent label and not as a failed
  // load.
  ASSERT_EQ(configuration.loadFromFile([&core](std::string_view name) -> std::optional<std::string> {
    if (const auto* control = core.findControl(name)) return control->text();
    return std::nullopt;
  }),
            1);
  auto expected = zk::configtest::shippedPackageFields();
  // The build writes the digest of the demo's setup program in.
  expected.emplace_back("md5", zk::test::md5OfFile(ZK_FAKE_SETUP_PATH));
  // describeDefault stands for a fresh object with the given changes laid over it, so the expected
  // lists name just the fields that differ from the constructed values.
  EXPECT_EQ(describe(configuration), describeDefault(expected));
}

TEST_F(ConfigPackage, EveryKeyIsReadAndAbsentLabelsGiveEmptyTextsAndZero) {
  zk::installer::CConfigure configuration(46, 1033, 102);
  ASSERT_EQ(configuration.loadFromFile(lookupOf(kEveryLabel)), 1);
  // configState 2 goes with a loaded configuration and configSource 2 with the package block; a
  // load from the server gives source 1. urlList holds Download_url first and Extra_download_url
  // second.
  EXPECT_EQ(describe(configuration), describeDefault({
                                         {"configState", "2"},
                                         {"configSource", "2"},
                                         {"fileSize", "2048"},
                                         {"downloaderId", "48"},
                                         {"softwareId", "6"},
                                         {"siteId", "101"},
                                         {"languageId", "2052"},
                                         {"softwareName", "Zendrik Promo"},
                                         {"softwareVersion", "3.2"},
                                         {"downloadUrl", "http://dl.zendrik.example/promo/PromoSetup.exe"},
                                         {"md5", "0123456789abcdef0123456789abcdef"},
                                         {"processName", "Promo.exe"},
                                         {"installUrl", "http://www.zendrik.example/promo/install"},
                                         {"bannerUrl", "http://www.zendrik.example/promo/banner.png"},
                                         {"licensefileUrl", "http://www.zendrik.example/promo/licence.txt"},
                                         {"extraDownloadUrl", "http://www.zendrik.example/promo/PromoSetup.exe"},
                                         {"urlList",
                                          "http://dl.zendrik.example/promo/PromoSetup.exe | "
                                          "http://www.zendrik.example/promo/PromoSetup.exe"},
                                         {"md5Extra", "fedcba9876543210fedcba9876543210"},
                                         {"cnetDownloadUrl", "http://www.zendrik.example/promo/page.html"},
                                     }));

  // A second read starts from clearContent: nothing of the first stays, the
  // address list does not grow.
  ASSERT_EQ(configuration.loadFromFile(lookupOf({{"Software_id", " 12abc"},
                                                 {"Filesize", "-7 bytes"},
                                                 {"Software_name", "Zendrik"},
                                                 {"Process_name", "Zendrik.exe"},
                                                 {"Download_url", "http://dl.zendrik.example/Z.exe"}})),
            1);
  // The absent id labels overwrite the ids with 0 and do not bring back the constructed 46, 102
  // and 1033. The extra address, extra digest and Cnet address, which clearContent alone would
  // keep, are gone because their absent labels store empty texts.
  EXPECT_EQ(describe(configuration), describeDefault({
                                         {"configState", "2"},
                                         {"configSource", "2"},
                                         {"fileSize", "-7"},
                                         {"downloaderId", "0"},
                                         {"softwareId", "12"},
                                         {"siteId", "0"},
                                         {"languageId", "0"},
                                         {"softwareName", "Zendrik"},
                                         {"processName", "Zendrik.exe"},
                                         {"downloadUrl", "http://dl.zendrik.example/Z.exe"},
                                         {"urlList", "http://dl.zendrik.example/Z.exe"},
                                     }));

  // No lookup at all reads every label as absent: nothing to install, so
  // the empty names are fine.
  EXPECT_EQ(configuration.loadFromFile(nullptr), 1);
  // The software id and the file size were read as 0 too, but that is also their value in a fresh
  // object, so they are not listed as changes.
  EXPECT_EQ(
      describe(configuration),
      describeDefault(
          {{"configState", "2"}, {"configSource", "2"}, {"downloaderId", "0"}, {"siteId", "0"}, {"languageId", "0"}}));
}

// Leading blanks and one sign are skipped and reading stops at the first character that is not a
// digit, so "1 2" gives 1 and "- 5" gives 0. Where atoi leaves overflow undefined, these functions
// stop at the limits of their type.
TEST(LabelNumbers, LeadingDecimalDigitsLikeAtoi) {
  const struct {
    const char* text;
    int value;
    std::int64_t value64;
  } cases[] = {
      {"102", 102, 102},
      {"  42", 42, 42},
      {"\t\n-7x", -7, -7},
      {"+15 bytes", 15, 15},
      {"1 2", 1, 1},
      {"x1", 0, 0},
      {"", 0, 0},
      {"+", 0, 0},
      {"- 5", 0, 0},
      {"2147483647", INT_MAX, 2147483647},
      {"2147483648", INT_MAX, 2147483648},
      {"-2147483648", INT_MIN, -2147483648LL},
      {"-2147483649", INT_MIN, -2147483649LL},
      {"99999999999999999999", INT_MAX, INT64_MAX},
      {"-99999999999999999999", INT_MIN, INT64_MIN},
  };
  for (const auto& c : cases) {
    // The 32-bit form clamps on its own: "2147483648" is one more than INT_MAX and gives INT_MAX
    // here, while the 64-bit form below still returns it exactly.
    EXPECT_EQ(zk::installer::CConfigure::labelInt(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(zk::installer::CConfigure::labelInt64(c.text), c.value64) << '"' << c.text << '"';
  }
}

// One bad name refuses the whole block, even though the other labels are good. The empty
// Process_name is refused because the copied labels still hold download addresses.
TEST_F(ConfigPackage, ABlockWithRefusedNamesLeavesTheConfigurationUnloaded) {
  const struct {
    const char* key;
    const char* value;
    const char* reason;
  } cases[] = {
      {"Software_name", "../Zendrik", "File Software_name \"../Zendrik\" holds a path separator"},
      {"Software_name", "..", "File Software_name \"..\" names a folder of its own"},
      {"Process_name", "", "File Process_name \"\" is empty though the configuration names a download address"},
      {"Process_name", "bin\\Promo.exe", "File Process_name \"bin\\Promo.exe\" holds a path separator"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    // Copied anew for each case, so that a bad value does not carry over into the next one.
    std::map<std::string, std::string> labels = kEveryLabel;
    labels[c.key] = c.value;
    zk::installer::CConfigure configuration(46, 1033, 102);
    captureLog();
    // The ids stay at the constructed 46, 1033 and 102 and do not become the block's 48, 2052 and
    // 101: nothing of a refused block reaches the fields.
    EXPECT_EQ(configuration.loadFromFile(lookupOf(labels)), 0);
    // As clearContent left it: no names, no addresses to install from.
    EXPECT_EQ(describe(configuration), describeDefault());
    // The whole list is compared, so a second message would fail as well. "File" at the start of
    // the reason names the package block as the source; refusals of a server reply say "XML".
    EXPECT_EQ(loggedMessages(), std::vector<std::string>{std::string(" [Configure Rejected]: ") + c.reason});
  }
}

TEST_F(ConfigPackage, ClearContentEmptiesTheRecordButKeepsIdsAndTheLastThreeTexts) {
  zk::installer::CConfigure configuration(46, 1033, 102);
  ASSERT_EQ(configuration.loadFromFile(lookupOf(kEveryLabel)), 1);
  EXPECT_EQ(configuration.clearContent(), 1);
  // The software id falls back to 0 while the other three ids keep what was loaded. urlList is
  // emptied although extraDownloadUrl still holds its address, so the two no longer agree after a
  // clear.
  EXPECT_EQ(describe(configuration), describeDefault({
                                         {"downloaderId", "48"},
                                         {"siteId", "101"},
                                         {"languageId", "2052"},
                                         {"extraDownloadUrl", "http://www.zendrik.example/promo/PromoSetup.exe"},
                                         {"md5Extra", "fedcba9876543210fedcba9876543210"},
                                         {"cnetDownloadUrl", "http://www.zendrik.example/promo/page.html"},
                                     }));
}

} // namespace
