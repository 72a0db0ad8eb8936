// The inline markup of formatted texts, as the language files use it.
#include <gtest/gtest.h>

#include "kit/text_markup.h"

namespace {

using namespace zk::kit;

// Parses short markup strings and checks the StyledText that results: the plain text, the runs
// that style it and the links. Runs and links refer to the plain text by half-open offsets, so the
// tests find a character there first and then ask which run holds it.
TEST(TextMarkup, PlainTextOfTheShippedForms) {
  const struct {
    const char* markup;
    const char* plain;
  } cases[] = {
      {"Install", "Install"},
      {"{f 1}{c #000000}I've read and agreed to{/c}{/f} {f 1}{a}{u}{c #0ab3cb}Zendrik License Agreement{/c}{/u}{/a}{/f}",
       "I've read and agreed to Zendrik License Agreement"},
      // Closing a colour that was never opened is ignored.
      {"{f 1}Are you sure to cancel installation?{/c}{/f}", "Are you sure to cancel installation?"},
      {"one{n}{/n}two", "one\ntwo"},
      {"{p}first{/p}{p}second{/p}", "first\nsecond\n"},
      {"a {p}b{/p}c", "a \nb\nc"},
      {"{x 3}keep{zz}", "{x 3}keep{zz}"},
      {"brace { alone", "brace { alone"},
      {"{f one}x", "{f one}x"},
      {"%0.f%%", "%0.f%%"},
  };
  // {p} breaks the line only when text stands before it on that line, so "{/p}{p}" yields one
  // newline, not two. Unknown or malformed tags stay in the text as written.
  for (const auto& c : cases) EXPECT_EQ(parseMarkup(c.markup).plain, c.plain) << c.markup;
}

TEST(TextMarkup, RunsCarryFontColourUnderlineAndLink) {
  const StyledText text = parseMarkup(
      "{f 1}{c #000000}I've read and agreed to{/c}{/f} {f 1}{a}{u}{c #0ab3cb}Zendrik License Agreement{/c}{/u}{/a}{/f}");
  ASSERT_EQ(text.links.size(), 1u);
  EXPECT_EQ(text.plain.substr(text.links[0].start, text.links[0].end - text.links[0].start),
            "Zendrik License Agreement");
  const auto runAt = [&](size_t offset) {
    for (const TextRun& run : text.runs) {
      if (offset >= run.start && offset < run.end) return run;
    }
    // An offset outside every run gives a default TextRun, which could pass for unstyled text; the
    // gap check at the end rules that out.
    return TextRun{};
  };
  const TextRun first = runAt(0);
  EXPECT_EQ(first.font, 1);
  // Six hex digits become an opaque colour with alpha FF, so explicit black differs from no colour
  // at all.
  EXPECT_EQ(first.color, 0xFF000000u);
  EXPECT_EQ(first.link, -1);
  // This blank lies between {/f} and the next {f 1}, at offset 23, so neither font nor colour
  // applies.
  const TextRun blank = runAt(text.plain.find(" Zendrik"));
  EXPECT_EQ(blank.font, -1);
  EXPECT_FALSE(blank.color);
  const TextRun link = runAt(text.links[0].start);
  EXPECT_EQ(link.font, 1);
  EXPECT_EQ(link.color, 0xFF0AB3CBu);
  EXPECT_TRUE(link.underline);
  EXPECT_EQ(link.link, 0);
  // The runs cover the text without gaps.
  size_t at = 0;
  for (const TextRun& run : text.runs) {
    EXPECT_EQ(run.start, at);
    at = run.end;
  }
  EXPECT_EQ(at, text.plain.size());
}

TEST(TextMarkup, InnerTagsWinAndClosingTagsCloseTheirOwnKind) {
  const StyledText text = parseMarkup("{c #111111}a{c #222222}b{/c}c{/f}d{/c}e");
  ASSERT_EQ(text.plain, "abcde");
  // Covers a to d. The stray {/f} before d must leave the outer colour open, hence the repeated
  // last value.
  const uint32_t expected[] = {0xFF111111, 0xFF222222, 0xFF111111, 0xFF111111};
  for (size_t i = 0; i < 4; ++i) {
    bool found = false;
    for (const TextRun& run : text.runs) {
      if (i >= run.start && i < run.end) {
        EXPECT_EQ(run.color, expected[i]) << i;
        found = true;
      }
    }
    EXPECT_TRUE(found);
  }
  EXPECT_FALSE(text.runs.back().color) << "e follows the last {/c}";
}

TEST(TextMarkup, OpenLinkRunsToTheEnd) {
  const StyledText text = parseMarkup("go {a http://x.example/}there");
  ASSERT_EQ(text.links.size(), 1u);
  EXPECT_EQ(text.links[0].target, "http://x.example/");
  // The plain text is "go there", so the unclosed link ends at 8.
  EXPECT_EQ(text.links[0].end, text.plain.size());
}

} // namespace
