// The analytics hit: its body on the wire and how the collector's answer
// becomes the result.
#include <functional>
#include <gtest/gtest.h>

#include "report/analytics_hit.h"
#include "report/curl_poster.h"
#include "report/log_setup.h"
#include "report/web_log.h"
#include "report_fixture.h"
#include "support/test_files.h"

namespace {

using zk::report::WebLog;
using zk::test::ReportServicesTest;

using SendEventTest = ReportServicesTest;

// The blank and the two-byte letter C3 A9 at the end are the parts that change on the way out; the
// & and = between the fields must arrive as they stand, or the collector would see one long value
// instead of four.
constexpr const char* kTail = "&cd1=1.0.0&cd2=-1&cd3=third.zendrik.example&cd4=Zendrik Lumivo \xC3\xA9";
// kTail as it is sent: a raw text in a tail goes out encoded too.
constexpr const char* kTailSent = "&cd1=1.0.0&cd2=-1&cd3=third.zendrik.example&cd4=Zendrik+Lumivo+%C3%A9";

// Both bodies are compared whole, so the order of the fields counts as well as their values.
TEST_F(SendEventTest, BodyCarriesEveryValueEncoded) {
  WebLog client(probe_);
  ASSERT_EQ(
      client.SendEvent("UA-12345-6", "Downloader", "1.0.0", "DownloaderInfo00", "DownloadRate", "1.5 MB/s", kTail), 0);
  // The client already exists and has sent a hit, so the second body also shows that the adapter
  // address is read from the probe again at each send and not kept. Its cid is the first one
  // without the last twelve characters, 0A1B2C3D4E5F.
  probe_.mac = ""; // no adapter qualifies: the hardware text alone
  ASSERT_EQ(client.SendEvent("UA-12345-6", "Downloader", "1.0.0", "DownloaderInfo", "ClickBrowse", "", kTail), 0);

  const auto hits = services_.requestsTo("/collect");
  // Stops on a wrong count, because both entries are indexed below.
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].method, "POST");
  // In the label "1.5 MB/s" the blank becomes + and the slash %2F, while the dot stays.
  EXPECT_EQ(hits[0].body, std::string("v=1&tid=UA-12345-6&cid=178BFBFF00A20F121A2B0A1B2C3D4E5F&t=event"
                                      "&ec=DownloaderInfo00&ea=DownloadRate&el=1.5+MB%2Fs&an=Downloader&av=1.0.0") +
                              kTailSent);
  // An empty label still goes out as "el=" with nothing behind it; the field is not left out.
  EXPECT_EQ(hits[1].body, std::string("v=1&tid=UA-12345-6&cid=178BFBFF00A20F121A2B&t=event&ec=DownloaderInfo"
                                      "&ea=ClickBrowse&el=&an=Downloader&av=1.0.0") +
                              kTailSent);
}

// Result 0 needs an accepted answer. An HTML answer gives -3, while an empty, failed or broken-off
// one gives -1, the same as no connection.
TEST_F(SendEventTest, ResultFollowsTheCollectorsAnswer) {
  const struct {
    const char* fault; // on /collect; null: none
    int result;
  } cases[] = {
      {nullptr, 0}, {"html", -3}, {"empty", -1}, {"status500", -1}, {"cut", -1},
  };
  WebLog client(probe_);
  for (const auto& c : cases) {
    // Takes back the fault of the case before. The recorded requests outlive the reset, which is
    // why the count at the end covers every case.
    services_.reset();
    if (c.fault != nullptr) services_.fail("/collect", c.fault);
    EXPECT_EQ(client.SendEvent("UA-1-1", "Downloader", "1.0.0", "DownloaderInfo", "AgreeProxy", "", kTail), c.result)
        << (c.fault ? c.fault : "none");
  }
  ::setenv("ZK_ANALYTICS_URL", zk::test::unreachableUrl("/collect").c_str(), 1);
  // The address was changed after the client was made, and this send already uses the new one.
  EXPECT_EQ(client.SendEvent("UA-1-1", "Downloader", "1.0.0", "DownloaderInfo", "AgreeProxy", "", kTail), -1);
  // One request for each of the five cases: a hit that fails is not sent again, and the
  // unreachable address adds nothing to the record.
  EXPECT_EQ(services_.requestsTo("/collect").size(), std::size(cases));
}

// Each row blanks one required text, and the last passes a null version, which counts as empty.
// The label is not among them, since an empty label is sent.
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
  // Looks at requests to any path, so -2 means that the refusal came before all traffic.
  EXPECT_TRUE(services_.records().empty());
}

TEST_F(SendEventTest, CollectorTakesBodiesOfAtMost8192Bytes) {
  // The stand-in refuses what the real collector refuses, so the hits below
  // arrive only when they keep to the limit.
  zk::report::CurlPoster poster;
  // "v=" and 8190 letters make exactly 8192 bytes, the largest body taken; one letter more makes
  // 8193 and is refused with 413. Both posts return 0, since that result only says that an answer
  // came; the verdict is in status().
  ASSERT_EQ(poster.post(services_.url("/collect"), "", "v=" + std::string(8190, 'a')), 0);
  EXPECT_EQ(poster.status(), 200);
  ASSERT_EQ(poster.post(services_.url("/collect"), "", "v=" + std::string(8191, 'a')), 0);
  EXPECT_EQ(poster.status(), 413);
}

TEST_F(SendEventTest, LongValuesAreCutAtACharacterToFitTheLimit) {
  // The cuts are reported in the installer log, so it is directed to a file that can be searched
  // afterwards.
  const std::string logFile = dir_.file("log/installer.log");
  ASSERT_TRUE(zk::report::configureInstallerLog(logFile));
  std::string japanese, umlauts;
  // 3000 characters make 27000 encoded bytes of label or 18000 of product name, so either value
  // alone is far over the limit.
  for (int i = 0; i < 3000; ++i) {
    japanese += "\xE6\x97\xA5"; // 3 bytes, 9 encoded
    umlauts += "\xC3\xA4";      // 2 bytes, 6 encoded
  }
  const struct {
    std::string label;
    std::string product;
    const char* cut; // the field that must be cut
  } cases[] = {
      {japanese, "Zendrik Lumivo", "el"},
      {"1.5 MB/s", umlauts, "cd4"},
  };
  WebLog client(probe_);
  const std::vector<std::string> domains = {"first.example", "second.example", "third.example"};
  for (const auto& c : cases) {
    const std::string tail = zk::report::customDimensionTail("1.0.0", 102, c.product, domains);
    EXPECT_EQ(client.SendEvent("UA-12345-6", "Downloader", "1.0.0", "DownloaderInfo00", "Country", c.label.c_str(),
                               tail.c_str()),
              0)
        << c.cut;
  }
  // Comes after the last hit, whose line must be in the file, and before the file is read.
  zk::report::applyLibraryDefaultLog();

  const auto hits = services_.requestsTo("/collect");
  // The hits are matched to the cases by position, so a missing one would shift the rest.
  ASSERT_EQ(hits.size(), std::size(cases));
  const std::string log = zk::test::readFile(logFile);
  for (size_t i = 0; i < hits.size(); ++i) {
    const auto& c = cases[i];
    const auto& hit = hits[i];
    EXPECT_LE(hit.body.size(), zk::report::kCollectorBodyLimit);
    // The largest character here takes 9 encoded bytes. If 9 or more were still free, one more
    // would have fitted, so at most 8 may be left over.
    EXPECT_GT(hit.body.size(), zk::report::kCollectorBodyLimit - 9) << "cut no more than it takes";
    const std::string original = std::string(c.cut) == "el" ? c.label : c.product;
    // The parameter comes back decoded, so it can be compared with the raw text and its length
    // counted in raw bytes.
    const std::string sent = hit.parameter(c.cut);
    EXPECT_FALSE(sent.empty());
    EXPECT_LT(sent.size(), original.size());
    EXPECT_EQ(original.compare(0, sent.size(), sent), 0) << "a prefix of the value";
    // A length that is no multiple of 3 for the label, or of 2 for the product, would mean a
    // character split in the middle.
    EXPECT_EQ(sent.size() % (std::string(c.cut) == "el" ? 3 : 2), 0u) << "whole characters only";
    // Only the field named in the case may shrink; the other must arrive whole. Comparing with a
    // list of one value also rules out a field that is sent twice.
    EXPECT_EQ(hit.values("el"), std::vector<std::string>{std::string(c.cut) == "el" ? sent : c.label});
    EXPECT_EQ(hit.values("cd4"), std::vector<std::string>{std::string(c.cut) == "cd4" ? sent : c.product});
    EXPECT_EQ(hit.values("tid"), std::vector<std::string>{"UA-12345-6"});
    EXPECT_EQ(hit.values("av"), std::vector<std::string>{"1.0.0"});
    // The log counts raw bytes, not encoded ones: the label's line starts with "cut from 9000".
    const std::string line = "field \"" + std::string(c.cut) + "\" cut from " + std::to_string(original.size()) +
                             " to " + std::to_string(sent.size()) + " bytes";
    EXPECT_NE(log.find(line), std::string::npos) << line << " not in:\n" << log;
  }
}

} // namespace
