/*
 * Checks which command lines count as a request for debug mode or for help, and what the usage
 * text must contain. The first test turns each table row into a full argument vector and asks both
 * predicates about it, so a row also shows that the one word does not set off the other. The
 * second walks the settings table itself, so a setting added there is checked without a change
 * here.
 */
#include "platform/console.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "support/argument_vector.h"

namespace {

using zk::platform::isDebugArgument;
using zk::platform::isHelpArgument;
using zk::test::ArgumentVector;

TEST(Console, OnlyTheSingleExactArgumentCounts) {
  const struct {
    std::vector<std::string> arguments; // after the program name
    bool debug;
    bool help;
  } cases[] = {
      {{"debug"}, true, false},
      {{"--help"}, false, true},
      {{}, false, false},
      {{"Debug"}, false, false},
      {{"DEBUG"}, false, false},
      {{"debug "}, false, false},
      {{" debug"}, false, false},
      {{"/debug"}, false, false},
      {{"-debug"}, false, false},
      {{""}, false, false},
      {{"debug", "x"}, false, false},
      {{"debug", "debug"}, false, false},
      {{"--help", "debug"}, false, false},
      {{"-h"}, false, false},
  };
  for (const auto& c : cases) {
    // The program name takes argv[0], so the row {"debug"} is tested with argc 2 and the empty row
    // with argc 1.
    std::vector<std::string> words = {"zendrik-setup"};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    ArgumentVector line(words);
    const std::string shown = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(isDebugArgument(line.argc(), line.argv()), c.debug) << shown;
    EXPECT_EQ(isHelpArgument(line.argc(), line.argv()), c.help) << shown;
  }
}

TEST(Console, UsageListsEverySettingWithItsDefault) {
  std::ostringstream out;
  zk::platform::printUsage(out, {}, "");
  const std::string text = out.str();
  EXPECT_NE(text.find("debug"), std::string::npos) << text;
  for (const auto& entry : zk::platform::settingsTable()) {
    const auto at = text.find(entry.variable);
    ASSERT_NE(at, std::string::npos) << entry.variable << "\n" << text;
    // The search starts at the variable's own place, so a default printed only ahead of the name
    // does not count.
    EXPECT_NE(text.find("\"" + std::string(entry.defaultValue) + "\"", at), std::string::npos) << entry.variable;
  }
}

} // namespace
