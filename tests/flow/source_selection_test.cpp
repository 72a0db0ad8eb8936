// Choosing the download address: every candidate is tried for eight seconds
// and the one that delivered most wins; content-delivery addresses are
// skipped once they failed four times on this machine; a product page may
// announce one more candidate.
#include <fstream>
#include <gtest/gtest.h>

#include "flow_fixture.h"
#include "support/test_files.h"

namespace {

using zk::flowtest::FlowTest;

using SourceSelection = FlowTest;

TEST_F(SourceSelection, TheCandidateThatDeliveredMostWinsAndTiesGoToTheEarlier) {
  openWindow(servedProduct());
  const std::string slow = setupUrl("/slow/");
  const std::string fast = setupUrl("/lumivo/");

  EXPECT_EQ(window_->checkRemotePath({slow, fast}), fast);
  EXPECT_EQ(events_.only({"UrlUsed"}), std::vector<std::string>{"DownloaderInfo/UrlUsed/2"});
  EXPECT_FLOAT_EQ(window_->progressValues().back(), 10.0f);
  // Each candidate fills its own half of the first ten points.
  const std::vector<float> expected = {0.625f, 1.25f, 1.875f, 2.5f, 3.125f, 3.75f, 4.375f, 5.0f, 5.0f,
                                       5.625f, 6.25f, 6.875f, 7.5f, 8.125f, 8.75f, 9.375f, 10.0f, 10.0f};
  EXPECT_EQ(window_->progressValues(), expected);
  const std::string log = diagnosticLog();
  EXPECT_NE(log.find(" UrlUsed 1 " + fast), std::string::npos) << log;
  // The trial files are gone.
  EXPECT_EQ(zk::test::fileSize(window_->workFolder()->addressTestFilePath()), -1);
  EXPECT_EQ(zk::test::fileSize(window_->workFolder()->addressTestTaskFilePath()), -1);

  // Both deliver the whole file: the earlier one is chosen.
  EXPECT_EQ(window_->checkRemotePath({fast, setupUrl("/dl.files/")}), fast);
  EXPECT_EQ(events_.only({"UrlUsed"}).back(), "DownloaderInfo/UrlUsed/1");
  EXPECT_TRUE(window_->messageKinds().empty());
}

TEST_F(SourceSelection, ContentDeliveryAddressesAreSkippedOnceTheyFailedFourTimes) {
  openWindow(servedProduct());
  const std::string delivery = setupUrl("/dl.files/");
  const std::string plain = setupUrl("/lumivo/");

  // The counter is made with 1 and counts up; 4 bars content-delivery
  // addresses.
  EXPECT_FALSE(window_->isForbidCDN());
  for (const char* expected : {"1", "2", "3", "4"}) {
    window_->increaseRequestTooMuchTimes();
    std::string value;
    ASSERT_TRUE(window_->readUninstallValue("RequestTooMuchTimes", value));
    EXPECT_EQ(value, expected);
  }
  EXPECT_TRUE(window_->isForbidCDN());

  EXPECT_EQ(window_->checkRemotePath({delivery, plain}), plain);
  EXPECT_EQ(events_.only({"UrlUsed"}), std::vector<std::string>{"DownloaderInfo/UrlUsed/2"});
  // The skipped candidate's share stays unshown: the bar starts at 5.
  const std::vector<float> progress = window_->progressValues();
  ASSERT_FALSE(progress.empty());
  EXPECT_FLOAT_EQ(progress.front(), 5.625f);
  EXPECT_FLOAT_EQ(progress.back(), 10.0f);
  EXPECT_NE(diagnosticLog().find(" isForbidCDN: 1"), std::string::npos);
}

TEST_F(SourceSelection, CounterTextsThatAreNoNumberCountAsZero) {
  openWindow(servedProduct());
  const struct {
    const char* stored;
    bool forbidden;
    const char* next;
  } cases[] = {{"3", false, "4"}, {"4", true, "5"}, {" 12abc", true, "13"}, {"-7", false, "1"}, {"many", false, "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(window_->writeUninstallValue("RequestTooMuchTimes", c.stored));
    EXPECT_EQ(window_->isForbidCDN(), c.forbidden);
    window_->increaseRequestTooMuchTimes();
    std::string value;
    ASSERT_TRUE(window_->readUninstallValue("RequestTooMuchTimes", value));
    EXPECT_EQ(value, c.next);
  }
}

TEST_F(SourceSelection, NoCandidateThatDeliversGivesTheServerBoxAndNoAddress) {
  openWindow(servedProduct());
  EXPECT_EQ(window_->checkRemotePath({zk::test::unreachableUrl("/a.exe"), setupUrl("/missing/")}), "");
  EXPECT_EQ(window_->messageKinds(), std::vector<int>{8});
  EXPECT_TRUE(events_.only({"UrlUsed"}).empty());
  // Candidates that cannot start leave the bar at 0 until the end of their share.
  EXPECT_EQ(window_->progressValues(), std::vector<float>{});
  EXPECT_NE(diagnosticLog().find(" checkRemotePath fail: -1"), std::string::npos);
}

TEST_F(SourceSelection, APageMayAnnounceOneMoreAddress) {
  const std::string www = nginx_->url("/");
  const struct {
    const char* what;
    std::string page;
    std::string announced;
  } cases[] = {
      {"a reachable address", "<a class='x' data-dl-url='" + setupUrl() + "'>Download</a>", setupUrl()},
      {"an address whose header request fails", "<a data-dl-url='" + zk::test::unreachableUrl("/x.exe") + "'>", ""},
      {"no marker", "<a href='" + setupUrl() + "'>", ""},
  };
  zk::flowtest::Product product = servedProduct();
  product.cnetUrl = nginx_->url("/page.html");
  openWindow(product);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir_.file("www/page.html"), std::ios::trunc) << c.page;
    EXPECT_EQ(window_->getAnnouncedUrl(), c.announced);
  }
}

} // namespace
