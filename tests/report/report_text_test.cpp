// The texts the reporting code builds: ids, encodings, the geolocation
// fields, the analytics body and tail, and how the collector's answer counts.
#include <climits>
#include <gtest/gtest.h>

#include "report/address_file.h"
#include "report/analytics_hit.h"
#include "report/form_limit.h"
#include "report/geolocation_reply.h"
#include "report/query_text.h"

namespace {

using namespace zk::report;

TEST(ReportText, IdsAreWrittenWithAtLeastEightDigits) {
  const struct {
    int id;
    const char* text;
  } cases[] = {{7, "00000007"},  {46, "00000046"},         {1033, "00001033"}, {10201, "00010201"},
               {-1, "-0000001"}, {INT_MIN, "-2147483648"}, {0, "00000000"}};
  // The sign counts towards the eight characters, so -1 becomes -0000001. INT_MIN is longer and
  // stays whole; it has no positive counterpart in int, so negating it would overflow.
  for (const auto& c : cases) EXPECT_EQ(formatId(c.id), c.text) << c.id;
  // A use time of zero is written as nothing, not as 0. The largest 32-bit value below shows that
  // the number is not taken as signed.
  EXPECT_EQ(formatUseTime(0), "");
  EXPECT_EQ(formatUseTime(4294967295u), "4294967295");
}

TEST(ReportText, FormValuesArePercentEncoded) {
  const struct {
    const char* content;
    const char* encoded;
  } cases[] = {
      {"a b/c", "a+b%2Fc"},
      {"AZaz09-_.~", "AZaz09-_.~"},
      {"%&=+?#", "%25%26%3D%2B%3F%23"},
      {"\xC3\xA4\n", "%C3%A4%0A"},
      {"", ""},
  };
  // Encoding works on bytes: the two bytes of ä give %C3%A4. A blank becomes a plus, so a real
  // plus has to become %2B.
  for (const auto& c : cases) EXPECT_EQ(encodeFormComponent(c.content), c.encoded) << c.content;
}

TEST(ReportText, FormTextIsReadBackFieldForField) {
  const struct {
    const char* text;
    std::vector<FormField> fields;
  } cases[] = {
      {"a+b%2Fc=x%3Dy+z", {{"a b/c", "x=y z"}}},
      {"el=%26tid%3DUA-9-9&tid=UA-1-2", {{"el", "&tid=UA-9-9"}, {"tid", "UA-1-2"}}},
      {"&cd1=2.4.0&&cd2=-1&", {{"cd1", "2.4.0"}, {"cd2", "-1"}}},
      {"a=b=c&flag&e=", {{"a", "b=c"}, {"flag", ""}, {"e", ""}}},
      {"p=100%&q=%4&r=%zz&s=%c3%A4%FF", {{"p", "100%"}, {"q", "%4"}, {"r", "%zz"}, {"s", "\xC3\xA4\xFF"}}},
      {"", {}},
  };
  // Fields are split before they are decoded: the encoded & in el stays part of its value, and tid
  // is still UA-1-2. Only the first = separates, so a=b=c gives b=c. Empty pieces are dropped, and
  // a percent sign without two hex digits stays as it is.
  for (const auto& c : cases) EXPECT_EQ(parseFormText(c.text), c.fields) << c.text;

  const std::vector<FormField> awkward = {
      {"tid", "UA-1-2"}, {"el", "& = + % # \t\n\x7F\xFF\xC3"}, {"cd4", "Zendrik Lumivo \xE6\x97\xA5"}, {"e", ""}};
  EXPECT_EQ(formText(awkward), "tid=UA-1-2&el=%26+%3D+%2B+%25+%23+%09%0A%7F%FF%C3&cd4=Zendrik+Lumivo+%E6%97%A5&e=");
  // Reading back must restore every byte, including control characters and bytes that are not
  // valid UTF-8.
  EXPECT_EQ(parseFormText(formText(awkward)), awkward);
  // The & inside the value is encoded, or it would start a second parameter.
  EXPECT_EQ(serviceRequest("http://127.0.0.1:8080", "/QueryUser", {{"guid", "a&b"}}),
            "http://127.0.0.1:8080/QueryUser?guid=a%26b");
}

TEST(ReportText, AddressFileNamesTheBaseAddressWhenItHoldsHttp) {
  const struct {
    const char* text;
    const char* base;
  } cases[] = {
      {"http://logs.zendrik.example:8080", "http://logs.zendrik.example:8080"},
      {"http://logs.zendrik.example:8080\r\n\n", "http://logs.zendrik.example:8080"},
      {" https://a/\n ", " https://a/\n "}, // only line breaks at the very end go
      {"", "http://default"},
      {"\n", "http://default"},
      {"HTTP://LOUD", "http://default"},
      {"no address here", "http://default"},
  };
  for (const auto& c : cases) EXPECT_EQ(baseAddressFromAddressFile(c.text, "http://default"), c.base) << c.text;
}

TEST(ReportText, CutsKeepUtf8SequencesWhole) {
  // The characters start at bytes 0, 1, 3 and 6 and the text ends at 10. Byte 5 lies inside the
  // third one and moves back to 3; 99 is held to 10.
  const std::string text = "a\xC3\xA4\xE6\x97\xA5\xF0\x9F\x98\x80"; // a, ä, 日, 😀
  const struct {
    size_t bytes;
    size_t boundary;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 3}, {6, 6}, {7, 6}, {8, 6}, {9, 6}, {10, 10}, {99, 10}};
  for (const auto& c : cases) EXPECT_EQ(characterBoundaryAtOrBefore(text, c.bytes), c.boundary) << c.bytes;
  // Bytes that start or continue no whole sequence count one by one.
  EXPECT_EQ(characterBoundaryAtOrBefore("\x80\x80\x80\x80\x80", 4), 4u);
  EXPECT_EQ(characterBoundaryAtOrBefore("\xFF\xFE\xFD", 2), 2u);
  // The literal is split because a hex escape takes in all hex digits that follow, and A is one.
  EXPECT_EQ(characterBoundaryAtOrBefore("x\xE2\x82"
                                        "A",
                                        2),
            1u); // within a sequence cut short
  EXPECT_EQ(characterBoundaryAtOrBefore("x\xE2\x82"
                                        "A",
                                        3),
            3u); // after it
}

TEST(ReportText, FormTextIsCutToTheLimitInTheLongestValue) {
  const std::string umlauts = [] {
    std::string text;
    for (int i = 0; i < 10; ++i) text += "\xC3\xA4"; // 10 characters, 20 bytes, 60 encoded
    return text;
  }();
  const struct {
    const char* name;
    std::vector<FormField> fields;
    // Counts the encoded bytes with names, = and &: a=12345&b=x is exactly 11.
    size_t limit;
    const char* text; // null: does not fit
    // The shortened fields, in the order they were cut.
    std::vector<std::string> cutNames;
  } cases[] = {
      {"fits exactly", {{"a", "12345"}, {"b", "x"}}, 11, "a=12345&b=x", {}},
      {"one byte over", {{"a", "12345"}, {"b", "x"}}, 10, "a=1234&b=x", {"a"}},
      {"longest encoded value, not longest text",
       {{"a", "abcdefghijkl"}, {"b", umlauts}},
       40,
       "a=abcdefghijkl&b=%C3%A4%C3%A4%C3%A4",
       {"b"}},
      {"never inside a sequence", {{"a", umlauts}}, 2 + 6 * 2 + 5, "a=%C3%A4%C3%A4", {"a"}},
      {"invalid bytes count one by one", {{"a", "\xFF\xFF\xFF\xFF"}}, 2 + 3 * 3 + 2, "a=%FF%FF%FF", {"a"}},
      {"emptied, then the next", {{"a", "aaaa"}, {"b", "bbbbb"}, {"c", "cc"}}, 9, "a=&b=&c=c", {"b", "a", "c"}},
      {"names alone too long", {{"a-long-name", "x"}}, 8, nullptr, {}},
  };
  for (const auto& c : cases) {
    std::vector<FieldCut> cuts;
    // Traced for limit 9: the full text has 19 bytes. Emptying b, the longest, leaves 14, emptying
    // a leaves 10, and c gives up one byte. With limit 40, 17 bytes are taken by everything but
    // the value of b; the remaining 23 hold three encoded umlauts of 6 bytes, not four.
    const auto text = formTextWithin(c.fields, c.limit, cuts);
    ASSERT_EQ(text.has_value(), c.text != nullptr) << c.name;
    if (!text) continue;
    EXPECT_EQ(*text, c.text) << c.name;
    // The result may be shorter than the limit, since a character that does not fit whole is left
    // out.
    EXPECT_LE(text->size(), c.limit) << c.name;
    std::vector<std::string> cutNames;
    for (const auto& cut : cuts) cutNames.push_back(cut.name);
    EXPECT_EQ(cutNames, c.cutNames) << c.name;
  }
}

TEST(ReportText, OnlyWhatCannotStandInARequestLineIsEscaped) {
  const struct {
    const char* url;
    const char* escaped;
  } cases[] = {
      {"http://127.0.0.1:8080/AddUserInfo?ComputerName=build host&IP=",
       "http://127.0.0.1:8080/AddUserInfo?ComputerName=build%20host&IP="},
      {"/q?a=\t\r\n\x7F", "/q?a=%09%0D%0A%7F"},
      {"/q?name=J\xC3\xBCrg", "/q?name=J%C3%BCrg"},
      {"/q?mail=a#b", "/q?mail=a%23b"},
      {"/q?a=1&b=%41+x/y:z~'()*!$,;@", "/q?a=1&b=%41+x/y:z~'()*!$,;@"},
  };
  // The input is a finished URL, so its separators, plus signs and existing escapes stay: %41 must
  // not become %2541. A # is escaped because it would otherwise start a fragment.
  for (const auto& c : cases) EXPECT_EQ(escapeForRequestLine(c.url), c.escaped) << c.url;
}

TEST(ReportText, GeolocationFieldsNeedSixCommas) {
  const struct {
    const char* reply;
    bool parsed;
    const char* location;
    const char* city;
    const char* outIp;
  } cases[] = {
      {"success,Switzerland,CH,ZH,Zurich,Zurich,8001,47.37,8.54,Europe/Zurich,ISP,Org,AS1,198.51.100.7", true,
       "Switzerland", "Zurich", "198.51.100.7"},
      {"success,Japan,JP,13,Tokyo,Chiyoda,100", true, "Japan", "Chiyoda", "100"},
      {"success,,,,,,", true, "", "", ""},
      {"success,Japan,JP,13,Tokyo,Chiyoda", false, "", "", ""},
      {"success", false, "", "", ""},
  };
  for (const auto& c : cases) {
    // Counting from zero, location is field 1, city is field 5 and the outside address is the last
    // field, whichever number that is: 100 in the seven-field reply. Empty fields are accepted as
    // long as the six commas are there.
    const auto fields = parseGeolocationReply(c.reply);
    ASSERT_EQ(fields.has_value(), c.parsed) << c.reply;
    if (!fields) continue;
    EXPECT_EQ(fields->location, c.location) << c.reply;
    EXPECT_EQ(fields->city, c.city) << c.reply;
    EXPECT_EQ(fields->outIp, c.outIp) << c.reply;
  }
}

TEST(ReportText, CustomDimensionTailFollowsTheSiteTable) {
  const std::vector<std::string> domains = {"one.example", "two.example", "three.example"};
  const struct {
    int siteId;
    const char* tail;
  } cases[] = {
      {101, "&cd1=2.4.0&cd2=-1&cd3=one.example&cd4=Zendrik+Lumivo"},
      {106, "&cd1=2.4.0&cd2=-1&cd3=two.example&cd4=Zendrik+Lumivo"},
      {102, "&cd1=2.4.0&cd2=-1&cd3=three.example&cd4=Zendrik+Lumivo"},
      {0, "&cd1=2.4.0&cd2=-1&cd4=Zendrik+Lumivo"},
      {103, "&cd1=2.4.0&cd2=-1&cd4=Zendrik+Lumivo"},
  };
  for (const auto& c : cases) {
    // Site 101 takes the first domain, 106 the second and 102 the third; the order is not numeric.
    // For the other ids tested cd3 is missing, but cd4 keeps its name.
    EXPECT_EQ(customDimensionTail("2.4.0", c.siteId, "Zendrik Lumivo", domains), c.tail) << c.siteId;
  }
  // A domain list shorter than the table leaves the pair out.
  EXPECT_EQ(customDimensionTail("2.4.0", 102, "P", {"one.example"}), "&cd1=2.4.0&cd2=-1&cd4=P");
}

TEST(ReportText, EventBodyEncodesEveryValue) {
  const EventHit hit{"UA-1-2",
                     "CID",
                     "DownloaderInfo00",
                     "Country",
                     "",
                     "Downloader",
                     "2.4.0",
                     "&cd1=2.4.0&cd2=-1&cd4=Zendrik Lumivo \xC3\xA9"};
  // The tail is passed in with a plain blank and a raw é and comes out encoded, while its & and =
  // still separate fields. The empty el is sent too.
  EXPECT_EQ(eventBody(hit),
            "v=1&tid=UA-1-2&cid=CID&t=event&ec=DownloaderInfo00&ea=Country&el=&an=Downloader"
            "&av=2.4.0&cd1=2.4.0&cd2=-1&cd4=Zendrik+Lumivo+%C3%A9");
}

TEST(ReportText, CollectorAnswerCountsOnlyAsAnImage) {
  const struct {
    int channelCode;
    long status;
    const char* body;
    int result;
  } cases[] = {
      {0, 200, "GIF89a...", 0}, {0, 200, "<html>hi</html>", -3}, {0, 200, "GI", -3},
      {0, 200, "", -1},         {0, 500, "GIF89a", -1},          {7, 200, "GIF89a", -1},
  };
  for (const auto& c : cases) {
    // A channel error, a status of 500 or an empty body gives -1. A body that arrives but does not
    // begin with GIF gives -3, and GI is too short to pass.
    EXPECT_EQ(eventResult(c.channelCode, c.status, c.body), c.result)
        << c.channelCode << " " << c.status << " " << c.body;
  }
}

} // namespace
