// Choosing the download address: the candidates are tried at the same time
// and the one that delivered most wins; a single candidate is the answer
// without a trial; content-delivery addresses are skipped once they failed
// four times on this machine; a product page may announce one more
// candidate. The winner's trial bytes are carried over into the download.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "engine/download_task.h"
#include "engine/task_file.h"
#include "flow_fixture.h"
#include "platform/clock.h"
#include "support/file_size_limit.h"
#include "support/scoped_seam.h"
#include "support/std_regex.h"
#include "support/test_files.h"

namespace {

using zk::flowtest::FlowTest;

using SourceSelection = FlowTest;

// The bar fills from 0 to 10 and never falls back.
void expectTrialProgress(const std::vector<float>& values) {
  ASSERT_FALSE(values.empty());
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  EXPECT_GE(values.front(), 0.0f);
  EXPECT_FLOAT_EQ(values.back(), 10.0f);
}

TEST_F(SourceSelection, TheCandidateThatDeliveredMostWinsAndTiesGoToTheEarlier) {
  openWindow(servedProduct());
  const std::string slow = setupUrl("/slow/");
  const std::string fast = setupUrl("/lumivo/");

  EXPECT_EQ(window_->checkRemotePath({slow, fast}), fast);
  EXPECT_EQ(events_.only({"UrlUsed"}), std::vector<std::string>{"DownloaderInfo/UrlUsed/2"});
  expectTrialProgress(window_->progressValues());
  const std::string log = diagnosticLog();
  EXPECT_NE(log.find(" UrlDownloaded 0 "), std::string::npos) << log;
  EXPECT_NE(log.find(" UrlUsed 1 " + fast), std::string::npos) << log;
  // The loser's trial files are gone; the winner's wait for the download.
  const zk::installer::CWorkFolder& work = *window_->workFolder();
  EXPECT_EQ(zk::test::fileSize(work.addressTestFilePath(0)), -1);
  EXPECT_EQ(zk::test::fileSize(work.addressTestTaskFilePath(0)), -1);
  ASSERT_TRUE(window_->keptTrial());
  EXPECT_EQ(window_->keptTrial()->file, work.addressTestFilePath(1));
  EXPECT_EQ(zk::test::fileSize(work.addressTestFilePath(1)), zk::test::fileSize(ZK_FAKE_SETUP_PATH));
  EXPECT_GT(zk::test::fileSize(work.addressTestTaskFilePath(1)), 0);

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
  // One candidate is left: it is the answer without a trial.
  EXPECT_EQ(window_->progressValues(), std::vector<float>{10.0f});
  const std::string log = diagnosticLog();
  EXPECT_NE(log.find(" isForbidCDN: 1"), std::string::npos);
  EXPECT_EQ(log.find(" UrlDownloaded "), std::string::npos) << log;
  EXPECT_FALSE(window_->keptTrial());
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
  // Candidates that cannot start leave the bar at 0.
  EXPECT_EQ(window_->progressValues(), std::vector<float>{});
  EXPECT_NE(diagnosticLog().find(" checkRemotePath fail: -1"), std::string::npos);

  // One that starts but delivers nothing is no answer either.
  EXPECT_EQ(window_->checkRemotePath({setupUrl("/head-only/"), setupUrl("/missing/")}), "");
  EXPECT_EQ(window_->messageKinds(), (std::vector<int>{8, 8}));
  EXPECT_TRUE(events_.only({"UrlUsed"}).empty());
  EXPECT_FALSE(window_->keptTrial());
  EXPECT_EQ(zk::test::fileSize(window_->workFolder()->addressTestFilePath(0)), -1);
}

// Candidates whose bytes cannot be stored here say nothing about their
// servers: the user is told about the disk, not about the servers.
TEST_F(SourceSelection, CandidatesThatCannotBeStoredGiveTheDiskBox) {
  openWindow(servedProduct());
  const std::vector<std::string> candidates = {setupUrl(), setupUrl("/half/")};
  const zk::installer::CWorkFolder& work = *window_->workFolder();
  std::string folder;
  ASSERT_TRUE(work.createWorkFolder(folder));

  // Folders where the trial files go: neither can be opened.
  for (size_t i = 0; i < candidates.size(); ++i) std::filesystem::create_directories(work.addressTestFilePath(i));
  EXPECT_EQ(window_->checkRemotePath(candidates), "");
  EXPECT_EQ(window_->messageKinds(), std::vector<int>{12});
  EXPECT_NE(diagnosticLog().find(" [Error]: Cannot open " + work.addressTestFilePath(0) + ": Is a directory"),
            std::string::npos);
  for (size_t i = 0; i < candidates.size(); ++i) std::filesystem::remove(work.addressTestFilePath(i));

  // A disk that takes no byte (a file-size limit of 0, as a full disk): both
  // trials start and deliver nothing.
  {
    zk::test::FileSizeLimit limit(0);
    ASSERT_TRUE(limit.set());
    EXPECT_EQ(window_->checkRemotePath(candidates), "");
  }
  EXPECT_EQ(window_->messageKinds(), (std::vector<int>{12, 12}));
  EXPECT_TRUE(events_.only({"UrlUsed"}).empty());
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

// Sources that differ only in speed: nginx serves an 8 MiB setup program
// (the fake one with padding after it) at /half/ and /full/, whose requests
// it limits to 256 and 512 KB/s. The clock runs only twice as fast as real
// time, so that the trial lasts long enough for the limits to tell.
class RankedSources : public FlowTest {
protected:
  RankedSources() {
    const std::string padded = zk::test::readFile(ZK_FAKE_SETUP_PATH) + zk::test::randomBytes(kPadding, 7);
    for (const char* location : {"half", "full", "head-only"}) {
      std::ofstream(dir_.file("www/") + location + "/LumivoSetup.exe", std::ios::trunc | std::ios::binary) << padded;
    }
    size_ = static_cast<int64_t>(padded.size());
    paddedMd5_ = zk::test::md5OfFile(dir_.file("www/full/LumivoSetup.exe"));
  }

  zk::flowtest::Product paddedProduct(const std::string& first, const std::string& second) const {
    zk::flowtest::Product product;
    product.downloadUrl = first;
    product.extraUrl = second;
    product.md5 = paddedMd5_;
    return product;
  }

  // The GET requests nginx finished for one location's file.
  std::vector<zk::test::AccessRecord> requests(const std::string& location, const std::string& method) const {
    std::vector<zk::test::AccessRecord> chosen;
    for (const auto& record : nginx_->accessLog()) {
      if (record.method == method && record.path == location + "LumivoSetup.exe") chosen.push_back(record);
    }
    return chosen;
  }

  // The bytes asked for by requests that begin within a segment: at the end
  // of a download idle workers fetch the rest of a slow segment, and what
  // the server had sent on the request they take it from may go unused,
  // at most that much again.
  static int64_t askedFromWithinSegments(const std::vector<zk::test::AccessRecord>& gets) {
    int64_t asked = 0;
    for (const auto& record : gets) {
      long long first = 0, last = 0;
      if (std::sscanf(record.range.c_str(), "bytes=%lld-%lld", &first, &last) != 2) continue;
      if (first % (1 << 20) != 0) asked += last - first + 1;
    }
    return asked;
  }

  static constexpr size_t kPadding = 8 << 20;
  int64_t size_ = 0;
  std::string paddedMd5_;
  zk::platform::SteadyClock clock_{2};
  zk::test::ScopedClock clockInstalled_{clock_};
};

TEST_F(RankedSources, TheFasterSourceWinsAndOneThatDeliversNothingIsPassedOver) {
  openWindow(paddedProduct(setupUrl("/full/"), ""));
  const std::string half = setupUrl("/half/");
  const std::string full = setupUrl("/full/");
  const struct {
    const char* what;
    std::vector<std::string> candidates;
    std::string chosen;
    const char* label;
  } cases[] = {
      {"the faster second", {half, full}, full, "2"},
      {"the faster first", {full, half}, full, "1"},
      {"the first cannot start", {zk::test::unreachableUrl("/LumivoSetup.exe"), half}, half, "2"},
      {"the first delivers nothing", {setupUrl("/head-only/"), half}, half, "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    events_.clear();
    const size_t shown = window_->progressValues().size();
    EXPECT_EQ(window_->checkRemotePath(c.candidates), c.chosen);
    EXPECT_EQ(events_.only({"UrlUsed"}), std::vector<std::string>{std::string("DownloaderInfo/UrlUsed/") + c.label});
    const std::vector<float> progress = window_->progressValues();
    expectTrialProgress(std::vector<float>(progress.begin() + static_cast<std::ptrdiff_t>(shown), progress.end()));
    // The trial was cut short: the winner's task file records part of the
    // file, to be carried over.
    ASSERT_TRUE(window_->keptTrial());
    const zk::engine::taskfile::TaskFileContent record =
        zk::engine::taskfile::parse(zk::test::readFile(window_->keptTrial()->taskFile));
    EXPECT_EQ(record.contentLength, size_);
    const auto started = [](const zk::engine::taskfile::TaskRecord& task) {
      return task.downloadedPos > task.startPos;
    };
    EXPECT_TRUE(std::any_of(record.tasks.begin(), record.tasks.end(), started));
    EXPECT_FALSE(std::all_of(record.tasks.begin(), record.tasks.end(),
                             [](const auto& task) { return task.taskStatus == zk::engine::TASK_FINISHED; }));
  }
  EXPECT_TRUE(window_->messageKinds().empty());
}

TEST_F(RankedSources, OneSourceIsDownloadedWithoutATrial) {
  openWindow(paddedProduct(setupUrl("/full/"), ""));
  ASSERT_EQ(runInstallation(), 0);
  // The download's own size request and one request per segment, nothing
  // else but the rests of slow segments at the end.
  EXPECT_EQ(requests("/full/", "HEAD").size(), 1u);
  int64_t sent = 0;
  const auto gets = requests("/full/", "GET");
  for (const auto& record : gets) sent += record.bytesSent;
  EXPECT_GE(sent, size_);
  EXPECT_LE(sent, size_ + askedFromWithinSegments(gets));
  EXPECT_EQ(diagnosticLog().find(" UrlDownloaded "), std::string::npos);
}

TEST_F(RankedSources, TheWinnersTrialBytesCountTowardTheDownload) {
  openWindow(paddedProduct(setupUrl("/full/"), setupUrl("/half/")));
  ASSERT_EQ(runInstallation(), 0); // the MD5 matched: the carried-over bytes are right
  const std::string log = diagnosticLog();
  std::smatch delivered;
  ASSERT_TRUE(std::regex_search(log, delivered, std::regex(" UrlDownloaded 0 ([0-9]+)"))) << log;
  const int64_t trialBytes = std::stoll(delivered[1]);
  EXPECT_GT(trialBytes, 0);
  EXPECT_NE(log.find(" Trial download kept: "), std::string::npos) << log;

  // Every byte range is asked from its start once: what the trial wrote is
  // not fetched again, the download goes on from where the trial stopped.
  std::vector<std::string> starts;
  int64_t sent = 0;
  std::string asked;
  for (const auto& record : requests("/full/", "GET")) {
    starts.push_back(record.range.substr(0, record.range.find('-')));
    sent += record.bytesSent;
    asked += record.range + " " + std::to_string(record.bytesSent) + "\n";
  }
  std::sort(starts.begin(), starts.end());
  EXPECT_EQ(std::adjacent_find(starts.begin(), starts.end()), starts.end()) << "a range was asked twice:\n" << asked;
  // nginx counts what it had sent on the trial's cut requests but the trial
  // never received, and on requests whose rest idle workers took at the
  // end; still, less went over the wire than a download that fetched the
  // trial's bytes again besides.
  EXPECT_LT(sent, size_ + trialBytes + askedFromWithinSegments(requests("/full/", "GET"))) << asked;
  EXPECT_EQ(zk::test::fileSize(window_->workFolder()->addressTestFilePath(0)), -1);
  EXPECT_EQ(zk::test::fileSize(window_->workFolder()->addressTestFilePath(1)), -1);
}

} // namespace
