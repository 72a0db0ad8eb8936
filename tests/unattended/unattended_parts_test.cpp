// The pieces of the unattended run that need no installation: the command
// line, the exit code of each box the installation raises, and the progress
// shown on a terminal or written to a file.
#include <cstdio>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "installer/install_outcome.h"
#include "installer/terminal_progress.h"
#include "installer/unattended_exit.h"
#include "platform/console.h"
#include "support/argument_vector.h"

namespace {

using zk::installer::TerminalProgress;
using zk::test::ArgumentVector;

// Each row goes through two functions. Detection must say yes even for the faulty rows, such as
// "--accept-license" alone, so that a mistyped unattended call ends with an error message; parsing
// then decides whether the row is valid.
TEST(UnattendedArguments, ParsesEachFormAndRefusesFaults) {
  const struct {
    // The two ways to give a value differ: "--dir=--x" takes "--x" as the folder, since the equals
    // sign leaves no doubt, while "--dir" followed by "--language" is refused because the next
    // option is not taken as its value.
    std::vector<std::string> arguments; // after the program name
    bool valid;
    // An empty folder or language in a valid row means that the option was not given. In an
    // invalid row these fields are only filler, because the loop goes on before comparing them.
    std::string dir;
    std::string language;
    bool acceptLicense;
  } cases[] = {
      {{"--unattended"}, true, "", "", false},
      {{"--unattended", "--accept-license", "--dir", "/srv/Apps", "--language", "de"}, true, "/srv/Apps", "de", true},
      {{"--language=ja", "--dir=/srv/a b", "--unattended"}, true, "/srv/a b", "ja", false},
      {{"--unattended", "--dir=--x"}, true, "--x", "", false},
      {{"--unattended", "--dir", "--language", "de"}, false, "", "", false},
      {{"--accept-license"}, false, "", "", false},
      {{"--dir", "/srv"}, false, "", "", false},
      {{"--unattended", "--dir"}, false, "", "", false},
      {{"--unattended", "--dir="}, false, "", "", false},
      {{"--unattended", "--language"}, false, "", "", false},
      {{"--unattended", "--unattended"}, false, "", "", false},
      {{"--unattended", "--dir", "/a", "--dir", "/b"}, false, "", "", false},
      {{"--unattended", "--accept-license=yes"}, false, "", "", false},
      {{"--unattended", "debug"}, false, "", "", false},
      {{"--unattended", "/srv"}, false, "", "", false},
  };
  for (const auto& c : cases) {
    // The program name comes first, as in a real argv, so the parser's first argument is the
    // second word.
    std::vector<std::string> words = {"zendrik-setup"};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    ArgumentVector line(words);
    const std::string shown = ::testing::PrintToString(c.arguments);

    EXPECT_TRUE(zk::platform::isUnattendedCommandLine(line.argc(), line.argv())) << shown;
    std::string error;
    const auto parsed = zk::platform::parseUnattendedArguments(line.argc(), line.argv(), error);
    // An ASSERT, because the lines below dereference parsed; a mismatch ends the whole test, and
    // the rows after it are not tried.
    ASSERT_EQ(parsed.has_value(), c.valid) << shown << " " << error;
    if (!c.valid) {
      // A refusal has to come with a reason.
      EXPECT_FALSE(error.empty()) << shown;
      continue;
    }
    EXPECT_EQ(parsed->installDir, c.dir) << shown;
    EXPECT_EQ(parsed->language, c.language) << shown;
    EXPECT_EQ(parsed->acceptLicense, c.acceptLicense) << shown;
  }
}

TEST(UnattendedArguments, OtherCommandLinesStartTheWindow) {
  // The first element spells out its type so that the compiler can deduce the list's element type;
  // the bare braces after it then convert to it. "--directory" is there because it begins with
  // "--dir": an option has to match as a whole word, not as a prefix.
  for (const std::vector<std::string>& words : {std::vector<std::string>{"zendrik-setup"},
                                                {"zendrik-setup", "debug"},
                                                {"zendrik-setup", "--directory"},
                                                {"zendrik-setup", "/dir"}}) {
    ArgumentVector line(words);
    EXPECT_FALSE(zk::platform::isUnattendedCommandLine(line.argc(), line.argv())) << ::testing::PrintToString(words);
  }
}

// The installation's outcome decides where it failed, else the kind of a
// box of its own; every code has its own meaning, in ascending order.
TEST(UnattendedExit, EachFailureEndsWithItsOwnCode) {
  using zk::installer::InstallOutcome;
  using zk::installer::UnattendedExit;
  using zk::ui::MessageKind;
  const struct {
    InstallOutcome outcome;
    UnattendedExit code;
  } outcomes[] = {
      {InstallOutcome::installed, UnattendedExit::installed},
      {InstallOutcome::workFolderUnusable, UnattendedExit::workFolderFailed},
      {InstallOutcome::setupStillRunning, UnattendedExit::setupStillRunning},
      {InstallOutcome::noDownload, UnattendedExit::noDownload},
      {InstallOutcome::networkLost, UnattendedExit::networkLost},
      {InstallOutcome::downloadStalled, UnattendedExit::downloadStalled},
      {InstallOutcome::tooManyRequests, UnattendedExit::tooManyRequests},
      {InstallOutcome::md5Mismatch, UnattendedExit::md5Mismatch},
      {InstallOutcome::diskWriteFailed, UnattendedExit::diskWriteFailed},
      {InstallOutcome::emptyServerFile, UnattendedExit::emptyServerFile},
      {InstallOutcome::sizesDisagree, UnattendedExit::serverSizesDisagree},
      {InstallOutcome::setupTimedOut, UnattendedExit::setupTimedOut},
      {InstallOutcome::setupFailed, UnattendedExit::setupFailed},
  };
  for (const auto& c : outcomes) {
    EXPECT_EQ(zk::installer::unattendedExitOf(c.outcome), c.code) << static_cast<int>(c.outcome);
  }
  const struct {
    MessageKind kind;
    // Empty for a box that stands for no failure of its own, such as cancelInstall; a kind without
    // a code must give nullopt, not some default code.
    std::optional<UnattendedExit> code;
  } boxes[] = {
      // The address trial's boxes.
      {MessageKind::diskWriteFailed, UnattendedExit::diskWriteFailed},
      {MessageKind::noDownloadAddress, UnattendedExit::noDownload},
      // The host checks'.
      {MessageKind::productRunning, UnattendedExit::productRunning},
      {MessageKind::installFolderInvalid, UnattendedExit::installFolderUnusable},
      {MessageKind::diskSpaceLow, UnattendedExit::diskSpaceLow},
      // A kind that several failures raise is told as the first of them.
      {MessageKind::downloadInterrupted, UnattendedExit::downloadStalled},
      {MessageKind::serverFileUnusable, UnattendedExit::emptyServerFile},
      {MessageKind::setupStillRunning, UnattendedExit::setupStillRunning},
      {MessageKind::installTimedOut, UnattendedExit::setupTimedOut},
      {MessageKind::setupFailed, UnattendedExit::setupFailed},
      {MessageKind::cancelInstall, std::nullopt},
  };
  for (const auto& c : boxes) {
    EXPECT_EQ(zk::installer::exitForMessageBox(c.kind), c.code) << static_cast<int>(c.kind);
  }
  // Pins the number itself. The tables above compare enumerators, so they would still pass if the
  // values behind them shifted.
  EXPECT_EQ(static_cast<int>(UnattendedExit::setupStillRunning), 19);
  const auto table = zk::installer::unattendedExitTable();
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_FALSE(table[i].meaning.empty()) << table[i].code;
    if (i > 0) {
      // Strictly ascending neighbours also rule out a code that appears twice anywhere in the
      // table. The meanings are compared between neighbours.
      EXPECT_LT(table[i - 1].code, table[i].code);
      EXPECT_NE(table[i - 1].meaning, table[i].meaning);
    }
  }
  EXPECT_NE(zk::installer::unattendedExitMeaning(UnattendedExit::setupStillRunning).find("still running"),
            std::string::npos);
}

// What TerminalProgress writes for the percents, one after the other.
std::string shown(bool terminal, const std::vector<int>& percents) {
  char* buffer = nullptr;
  size_t size = 0;
  // open_memstream allocates the buffer and keeps its address and length in these two variables,
  // which are only up to date after a flush or a close.
  std::FILE* out = ::open_memstream(&buffer, &size);
  {
    // The inner scope destroys progress before the stream is closed, so it never outlives the FILE
    // it writes to.
    TerminalProgress progress(out, terminal);
    for (const int percent : percents) progress.show(percent);
    progress.finish();
  }
  // Closing flushes the rest and settles buffer and size; it has to come before the text is
  // copied. The buffer stays allocated and is the caller's to free.
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

TEST(TerminalProgress, AFileGetsALineAtEachTenthReached) {
  // 3 and 9 stay within the tenth of 0, and the second 10 adds nothing. 35 jumps to 30 without a
  // line for 20, 34 falls back and is silent, 91 gives 90, 99 is still in that tenth, and the
  // second 100 is not repeated.
  EXPECT_EQ(shown(false, {0, 3, 9, 10, 10, 35, 34, 91, 99, 100, 100}),
            "progress 0 %\nprogress 10 %\nprogress 30 %\nprogress 90 %\nprogress 100 %\n");
  // Percents outside the range are clamped: -5 counts as 0 and 250 as 100.
  EXPECT_EQ(shown(false, {-5, 250}), "progress 0 %\nprogress 100 %\n");
}

TEST(TerminalProgress, ATerminalGetsOneBarRedrawnInPlace) {
  const std::string empty(TerminalProgress::kBarWidth, '.');
  // At 50 percent the first half of the bar's cells are '#' and the rest keep their dots.
  const std::string half =
      std::string(TerminalProgress::kBarWidth / 2, '#') + empty.substr(TerminalProgress::kBarWidth / 2);
  // Each drawing starts with a carriage return and has no newline, so it overwrites the one
  // before. The number is padded to three places, which keeps every drawing the same length and
  // leaves no stray characters behind. A repeated percent draws nothing, and finish ends the line.
  EXPECT_EQ(shown(true, {0, 0, 50, 50}), "\r[" + empty + "]   0 %\r[" + half + "]  50 %\n");
  // With no bar drawn, finish must not write its newline either.
  EXPECT_EQ(shown(true, {}), "");
}

} // namespace
