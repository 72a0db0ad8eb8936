/*
 * Checks, with literal inputs and no window, the functions that turn plain values into install
 * paths, percentages and display texts. Three tests walk tables and name the failing input; the
 * last compares format texts one by one. The tests share no state.
 */
#include "installer/install_paths.h"

#include <gtest/gtest.h>

namespace {

using namespace zk::installer;

TEST(InstallPaths, EffectiveInstallDir) {
  // The subfolder is added unless its name already occurs in the path, even in the middle, as in
  // /srv/Zendrik Lumivo/x. An empty subfolder adds nothing.
  const struct {
    const char* field;
    const char* subfolder;
    const char* dir;
  } cases[] = {
      {"/srv/Apps/Zendrik", "Zendrik Lumivo", "/srv/Apps/Zendrik/Zendrik Lumivo"},
      {"/srv/Apps/Zendrik/", "Zendrik Lumivo", "/srv/Apps/Zendrik/Zendrik Lumivo"},
      {"/srv/Zendrik Lumivo/x", "Zendrik Lumivo", "/srv/Zendrik Lumivo/x"},
      {"/srv/Apps/Zendrik", "", "/srv/Apps/Zendrik"},
      // The test is case-sensitive.
      {"/srv/zendrik lumivo", "Zendrik Lumivo", "/srv/zendrik lumivo/Zendrik Lumivo"},
  };
  for (const auto& c : cases) EXPECT_EQ(effectiveInstallDir(c.field, c.subfolder), c.dir) << c.field;
}

TEST(InstallPaths, BrowsedFolder) {
  // Zendrik counts as present inside a longer name too, so a path with MyZendrikStuff gets nothing
  // added.
  const struct {
    const char* chosen;
    const char* field;
  } cases[] = {
      {"/", "/Zendrik"},
      {"/srv/Apps", "/srv/Apps/Zendrik"},
      {"/srv/Apps/", "/srv/Apps/Zendrik"},
      {"/srv/MyZendrikStuff/x", "/srv/MyZendrikStuff/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(browsedInstallPath(c.chosen), c.field) << c.chosen;
}

TEST(InstallPaths, DownloadPercent) {
  // The cases follow 10 + 80 * done / total: half gives 50, and 101 of 100 gives 90.8, uncapped. A
  // total of 0 gives 0, and -500 of 100 would be -390 and is raised to 0.
  const struct {
    int64_t done;
    int64_t total;
    float percent;
  } cases[] = {{0, 100, 10.0f}, {50, 100, 50.0f}, {100, 100, 90.0f}, {101, 100, 90.8f},
               {0, 0, 0.0f},    {5, 0, 0.0f},     {-500, 100, 0.0f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(downloadPercent(c.done, c.total), c.percent) << c.done << "/" << c.total;
}

TEST(InstallPaths, LanguageFileFormats) {
  const std::string progress =
      "{f 4}{c #000000}Installing, please wait...{/c} {/f}{f 0}{c #0ab3cb}%0.f%%{/c}{/f}{f 4}{c #000000} "
      "completed.{/c}{/f}";
  // 42.6 is rounded to 43 and the doubled percent sign becomes a single one, while the markup
  // stays.
  EXPECT_EQ(formatWithDouble(progress, 42.6),
            "{f 4}{c #000000}Installing, please wait...{/c} {/f}{f 0}{c #0ab3cb}43%{/c}{/f}{f 4}{c #000000} "
            "completed.{/c}{/f}");
  EXPECT_EQ(formatWithDouble("Space available : %.1fGB", 12.345), "Space available : 12.3GB");
  EXPECT_EQ(formatWithText("容量: %sM", "20.1"), "容量: 20.1M");
  EXPECT_EQ(formatWithText("Space required : 2.3M", "20.1"), "Space required : 2.3M");
  // A text whose placeholder does not fit the value is shown as it stands.
  EXPECT_EQ(formatWithDouble("broken %s here", 1.0), "broken %s here");
  EXPECT_EQ(formatWithText("two %s and %s", "x"), "two %s and %s");
}

} // namespace
