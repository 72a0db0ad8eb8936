// Attribute texts of the layouts: colours, rectangles, sizes, booleans,
// attribute lists and image values.
#include <gtest/gtest.h>

#include "kit/attribute_value.h"
#include "kit/image_spec.h"

namespace {

using namespace zk::kit;

// Each row pairs a text with the exact result, std::nullopt marking a refused text. Six digits get
// a full alpha byte, so "#0ab3cb" gives 0xFF0AB3CB, while eight digits carry their own. Either "#"
// or "0x" must lead.
TEST(AttributeValue, Colours) {
  const struct {
    const char* text;
    std::optional<uint32_t> expected;
  } cases[] = {
      {"#FF28BF74", 0xFF28BF74u},  {"#ff4a4a4a", 0xFF4A4A4Au}, {"#0ab3cb", 0xFF0AB3CBu},   {"0xffff00ff", 0xFFFF00FFu},
      {"#FFFFFFFF", 0xFFFFFFFFu},  {"#00000000", 0x00000000u}, {"FF28BF74", std::nullopt}, {"#12345", std::nullopt},
      {"#GG000000", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseColor(c.text), c.expected) << c.text;
}

TEST(AttributeValue, RectanglesSizesNumbersAndFlags) {
  EXPECT_EQ(parseRect("0,0,0,310"), (Rect{0, 0, 0, 310}));
  // Blanks around a number are skipped, and line ends of the list are no exception.
  EXPECT_EQ(parseRect(" 4, 4 ,6,6 "), (Rect{4, 4, 6, 6}));
  EXPECT_EQ(parseRect("-2,0,3,4"), (Rect{-2, 0, 3, 4}));
  // Exactly four numbers make a rectangle: three or five are refused, not padded or cut.
  EXPECT_FALSE(parseRect("1,2,3"));
  EXPECT_FALSE(parseRect("1,2,3,4,5"));
  EXPECT_FALSE(parseRect("a,2,3,4"));
  EXPECT_EQ(parseSize("650,560"), (Size{650, 560}));
  EXPECT_FALSE(parseSize("650"));
  EXPECT_EQ(parseInt("17"), 17);
  // The whole text has to be the number; a valid start such as 17 is not enough.
  EXPECT_FALSE(parseInt("17px"));
  EXPECT_EQ(parseBool("true"), true);
  EXPECT_EQ(parseBool("FALSE"), false);
  EXPECT_FALSE(parseBool("yes"));
}

TEST(AttributeValue, AttributeLists) {
  // Single quotes inside a double-quoted value are plain text, so the image value stays one pair
  // and the list has three, not five.
  const auto pairs = parseAttributeList(R"(width="14" thumbnormalimage="file='a.bmp' source='0,0,14,42'" x='1')");
  ASSERT_TRUE(pairs);
  ASSERT_EQ(pairs->size(), 3u);
  EXPECT_EQ((*pairs)[0], (std::pair<std::string, std::string>{"width", "14"}));
  EXPECT_EQ((*pairs)[1].second, "file='a.bmp' source='0,0,14,42'");
  EXPECT_EQ((*pairs)[2].second, "1");
  EXPECT_FALSE(parseAttributeList(R"(width="14)"));
  EXPECT_FALSE(parseAttributeList(R"(width=14)"));
  // An empty text is a valid list without pairs, unlike the two malformed ones above.
  EXPECT_EQ(parseAttributeList("")->size(), 0u);
}

TEST(AttributeValue, ImageValues) {
  // A text without attributes is taken whole as the file name, and source stays unset.
  const auto plain = parseImageSpec("skin\\logo.png");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->file, "skin\\logo.png");
  EXPECT_FALSE(plain->source);

  const auto full = parseImageSpec(
      "file='skin\\btn_install.png' source='200,0,400,40' corner='6,6,6,6' mask='#FFFF00FF' fade='128' dest='1,2,3,4'");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->file, "skin\\btn_install.png");
  EXPECT_EQ(full->source, (Rect{200, 0, 400, 40}));
  EXPECT_EQ(full->corner, (Rect{6, 6, 6, 6}));
  EXPECT_EQ(full->mask, 0xFFFF00FFu);
  EXPECT_EQ(full->fade, 128);
  EXPECT_EQ(full->dest, (Rect{1, 2, 3, 4}));

  // One defect per text: a source of two numbers, an unknown attribute, a fade of 300, an unclosed
  // quote. Each refuses the whole value.
  for (const char* bad :
       {"file='a.png' source='1,2'", "file='a.png' colour='red'", "file='a.png' fade='300'", "file='a.png"}) {
    EXPECT_FALSE(parseImageSpec(bad)) << bad;
  }
  EXPECT_EQ(parseImageSpec("")->file, "");
}

} // namespace
