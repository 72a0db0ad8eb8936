// The analytics hit: its body on the wire and how the collector's answer
// becomes the result.
#include <functional>
#include <gtest/gtest.h>

#include "report/web_log.h"
#include "report_fixture.h"

namespace {

using zk::report::WebLog;
using zk::test::ReportServicesTest;

using SendEventTest = ReportServicesTest;

constexpr const char* kTail = "&cd1=1.0.0&cd2=-1&cd3=third.zendrik.example&cd4=Zendrik Lumivo \xC3\xA9";

TEST_F(SendEventTest, BodyCarriesEveryValueUnencoded) {
  WebLog client(probe_);
  ASSERT_EQ(
      client.SendEvent("UA-12345-6", "Downloader", "1.0.0", "DownloaderInfo00", "DownloadRate", "1.5 MB/s", kTail), 0);
  probe_.mac = ""; // no adapter qualifies: the hardware text alone
  ASSERT_EQ(client.SendEvent("UA-12345-6", "Downloader", "1.0.0", "DownloaderInfo", "ClickBrowse", "", kTail), 0);

  const auto hits = services_.requestsTo("/collect");
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].method, "POST");
  EXPECT_EQ(hits[0].body, std::string("v=1&tid=UA-12345-6&cid=178BFBFF00A20F121A2B0A1B2C3D4E5F&t=event"
                                      "&ec=DownloaderInfo00&ea=DownloadRate&el=1.5 MB/s&an=Downloader&av=1.0.0") +
                              kTail);
  EXPECT_EQ(hits[1].body, std::string("v=1&tid=UA-12345-6&cid=178BFBFF00A20F121A2B&t=event&ec=DownloaderInfo"
                                      "&ea=ClickBrowse&el=&an=Downloader&av=1.0.0") +
                              kTail);
}

TEST_F(SendEventTest, ResultFollowsTheCollectorsAnswer) {
  const struct {
    const char* fault; // on /collect; null: none
    int result;
  } cases[] = {
      {nullptr, 0}, {"html", -3}, {"empty", -1}, {"status500", -1}, {"cut", -1},
  };
  WebLog client(probe_);
  for (const auto& c : cases) {
    services_.reset();
    if (c.fault != nullptr) services_.fail("/collect", c.fault);
    EXPECT_EQ(client.SendEvent("UA-1-1", "Downloader", "1.0.0", "DownloaderInfo", "AgreeProxy", "", kTail), c.result)
        << (c.fault ? c.fault : "none");
  }
  ::setenv("ZK_ANALYTICS_URL", zk::test::unreachableUrl("/collect").c_str(), 1);
  EXPECT_EQ(client.SendEvent("UA-1-1", "Downloader", "1.0.0", "DownloaderInfo", "AgreeProxy", "", kTail), -1);
  EXPECT_EQ(services_.requestsTo("/collect").size(), std::size(cases));
}

TEST_F(SendEventTest, EmptyRequiredTextSendsNothing) {
  WebLog client(probe_);
  const char* const tid = "UA-1-1";
  const char* const name = "Downloader";
  const char* const version = "1.0.0";
  const char* const category = "DownloaderInfo";
  const char* const action = "AgreeProxy";
  const struct {
    const char* values[6]; // tracking id, name, version, category, action, tail
  } cases[] = {
      {{"", name, version, category, action, kTail}},  {{tid, "", version, category, action, kTail}},
      {{tid, name, "", category, action, kTail}},      {{tid, name, version, "", action, kTail}},
      {{tid, name, version, category, "", kTail}},     {{tid, name, version, category, action, ""}},
      {{tid, name, nullptr, category, action, kTail}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(client.SendEvent(c.values[0], c.values[1], c.values[2], c.values[3], c.values[4], "label", c.values[5]),
              -2);
  }
  EXPECT_TRUE(services_.records().empty());
}

} // namespace
