// The texts the reporting code builds: ids, encodings, the geolocation
// fields, the analytics body and tail, and how the collector's answer counts.
#include <climits>
#include <gtest/gtest.h>

#include "report/analytics_hit.h"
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
  for (const auto& c : cases)
    EXPECT_EQ(formatId(c.id), c.text) << c.id;
  EXPECT_EQ(formatUseTime(0), "");
  EXPECT_EQ(formatUseTime(4294967295u), "4294967295");
}

TEST(ReportText, ReportLogContentIsPercentEncoded) {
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
  for (const auto& c : cases)
    EXPECT_EQ(encodeReportContent(c.content), c.encoded) << c.content;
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
  for (const auto& c : cases)
    EXPECT_EQ(escapeForRequestLine(c.url), c.escaped) << c.url;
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
      {101, "&cd1=2.4.0&cd2=-1&cd3=one.example&cd4=Zendrik Lumivo"},
      {106, "&cd1=2.4.0&cd2=-1&cd3=two.example&cd4=Zendrik Lumivo"},
      {102, "&cd1=2.4.0&cd2=-1&cd3=three.example&cd4=Zendrik Lumivo"},
      {0, "&cd1=2.4.0&cd2=-1&cd4=Zendrik Lumivo"},
      {103, "&cd1=2.4.0&cd2=-1&cd4=Zendrik Lumivo"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(customDimensionTail("2.4.0", c.siteId, "Zendrik Lumivo", domains), c.tail) << c.siteId;
  }
  // A domain list shorter than the table leaves the pair out.
  EXPECT_EQ(customDimensionTail("2.4.0", 102, "P", {"one.example"}), "&cd1=2.4.0&cd2=-1&cd4=P");
}

TEST(ReportText, EventBodyInsertsValuesUnchanged) {
  const EventHit hit{"UA-1-2",
                     "CID",
                     "DownloaderInfo00",
                     "Country",
                     "",
                     "Downloader",
                     "2.4.0",
                     "&cd1=2.4.0&cd2=-1&cd4=Zendrik Lumivo \xC3\xA9"};
  EXPECT_EQ(eventBody(hit), "v=1&tid=UA-1-2&cid=CID&t=event&ec=DownloaderInfo00&ea=Country&el=&an=Downloader"
                            "&av=2.4.0&cd1=2.4.0&cd2=-1&cd4=Zendrik Lumivo \xC3\xA9");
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
    EXPECT_EQ(eventResult(c.channelCode, c.status, c.body), c.result)
        << c.channelCode << " " << c.status << " " << c.body;
  }
}

} // namespace
