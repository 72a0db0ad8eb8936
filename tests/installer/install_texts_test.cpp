// The texts the installation builds: the setup program's switches, the
// minutes of its events, and the address a product page announces.
#include <gtest/gtest.h>

#include "installer/announced_url.h"
#include "installer/elapsed_minutes.h"
#include "installer/setup_command.h"

namespace {

using zk::installer::SetupCommand;

TEST(SetupCommand, SwitchesOfEachSetupKind) {
  const SetupCommand inno = zk::installer::setupCommandFor(true, "/opt/Apps/Zendrik Lumivo");
  EXPECT_EQ(inno.commandLine, " /VERYSILENT /SP- /NORESTART /DIR=\"/opt/Apps/Zendrik Lumivo/\"");
  EXPECT_EQ(inno.arguments,
            (std::vector<std::string>{"/VERYSILENT", "/SP-", "/NORESTART", "/DIR=/opt/Apps/Zendrik Lumivo/"}));

  const SetupCommand nsis = zk::installer::setupCommandFor(false, "/opt/Apps/Zendrik Lumivo");
  EXPECT_EQ(nsis.commandLine, " /S /NORESTART /D=/opt/Apps/Zendrik Lumivo/");
  EXPECT_EQ(nsis.arguments, (std::vector<std::string>{"/S", "/NORESTART", "/D=/opt/Apps/Zendrik Lumivo/"}));
}

TEST(MinutesText, CutToHundredthsThenRoundedToOneDecimal) {
  const struct {
    uint32_t ms;
    const char* text;
  } cases[] = {
      {0, "0.0"},
      {90000, "1.5"},
      {100000, "1.7"}, // 1.666 cut to 1.66
      {2999, "0.0"},
      {3000, "0.1"},
      {59999, "1.0"},           // 0.99998 cut to 0.99
      {0u - 60000u, "71581.8"}, // a tick difference that wrapped
  };
  for (const auto& c : cases) EXPECT_EQ(zk::installer::minutesText(c.ms), c.text) << c.ms;
}

TEST(AnnouncedUrl, TheValueOfTheFirstSingleQuotedAttribute) {
  const struct {
    const char* page;
    const char* url;
  } cases[] = {
      {"<a data-dl-url='http://127.0.0.1/x.exe' href='#'>", "http://127.0.0.1/x.exe"},
      {"<a data-dl-url='A'><a data-dl-url='B'>", "A"},
      {"<a data-dl-url=\"http://127.0.0.1/x.exe\">", ""}, // double quotes are not the marker
      {"<a data-dl-url=''>", ""},
      {"<a data-dl-url='http://127.0.0.1/tail", "http://127.0.0.1/tail"}, // no closing quote
      {"no marker at all", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(zk::installer::announcedUrlIn(c.page), c.url) << c.page;
}

} // namespace
