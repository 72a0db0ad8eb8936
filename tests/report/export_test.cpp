// The exported C functions, used the way an outside module uses them: a
// small program that loads libzendrik-report.so with dlopen.
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

#include "report_fixture.h"
#include "support/child_process.h"
#include "support/test_files.h"

namespace {

using zk::test::ReportServicesTest;

using ExportTest = ReportServicesTest;

const std::string kZeros = "00000000000000000000000000000000000\n";

TEST_F(ExportTest, ClientIsCreatedUsedAndReleased) {
  const std::string configuration = "<Downloader><Software_id>301</Software_id></Downloader>";
  // Has to be in place before the probe starts, since the probe queries at once. Only the length
  // of the answer is printed, hence the comparison with configuration.size().
  services_.reply("/QueryDownloader", configuration);
  const std::string output = dir_.file("probe.txt");
  ASSERT_EQ(zk::test::runProgram({ZK_EXPORT_PROBE_PATH, ZK_REPORT_LIBRARY_PATH, "client"}, output), 0)
      << zk::test::readFile(output);
  // Null is ignored without a word; a real client goes with the line of zeros.
  EXPECT_EQ(zk::test::readFile(output),
            "before null\nafter null\nquery 0 " + std::to_string(configuration.size()) + "\n" + kZeros + "done\n");
  EXPECT_EQ(services_.requestsTo("/QueryDownloader").at(0).target,
            "/QueryDownloader?LanguageId=00001033&SoftWareID=00000046&SiteID=00000102");
}

TEST_F(ExportTest, EachNsisLogCallSendsItsOwnUsageLine) {
  const std::string output = dir_.file("probe.txt");
  zk::test::ChildProcess probe({ZK_EXPORT_PROBE_PATH, ZK_REPORT_LIBRARY_PATH, "nsislog"}, output);
  ASSERT_TRUE(services_.waitFor([](const auto& records) {
    return std::count_if(records.begin(), records.end(), [](const auto& r) { return r.path() == "/AddUserLog"; }) >= 2;
  })) << zk::test::readFile(output)
      << "\nservices:\n"
      << zk::test::readFile(dir_.file("services-output.txt"));
  // Both threads release their clients once their line is sent.
  const auto released = [&] {
    const std::string text = zk::test::readFile(output);
    size_t count = 0;
    // Searching on from at + 1 cannot count a line twice: a match needs the full run of zeros
    // before its line break, and one character later the run is too short.
    for (size_t at = text.find(kZeros); at != std::string::npos; at = text.find(kZeros, at + 1)) ++count;
    return count == 2;
  };
  // 3000 rounds of 20 ms allow about a minute, less than the 120 seconds the probe sleeps after
  // its calls.
  for (int i = 0; i < 3000 && !released(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(released()) << zk::test::readFile(output);
  probe.stop(SIGTERM, std::chrono::seconds(10));
  // The probe flushes this line before it sleeps, so stopping it with a signal does not lose it.
  EXPECT_NE(zk::test::readFile(output).find("nsislog 0 0\n"), std::string::npos) << zk::test::readFile(output);

  std::vector<std::string> opIds;
  for (const auto& line : services_.requestsTo("/AddUserLog")) {
    opIds.push_back(line.parameter("OP_ID"));
    EXPECT_EQ(line.parameter("Result"), "00000001");
    EXPECT_EQ(line.parameter("SoftWareID"), "00000046");
    EXPECT_EQ(line.parameter("LanguageId"), "00001033");
    EXPECT_EQ(line.parameter("SiteID"), "00000102");
    EXPECT_FALSE(line.parameter("USER_ID").empty());
  }
  // The two lines are sent from separate threads and may arrive in either order.
  std::sort(opIds.begin(), opIds.end());
  EXPECT_EQ(opIds, (std::vector<std::string>{"00010201", "00010202"}));
}

TEST_F(ExportTest, NsisLogWithoutTheServiceReturnsAtOnceAndSendsNothing) {
  ::setenv("ZK_WEBLOG_URL", zk::test::unreachableUrl().c_str(), 1);
  ::setenv("ZK_SERVICE_ADDRESS_URL", zk::test::unreachableUrl("/softwarelog.txt").c_str(), 1);
  const std::string output = dir_.file("probe.txt");
  zk::test::ChildProcess probe({ZK_EXPORT_PROBE_PATH, ZK_REPORT_LIBRARY_PATH, "nsislog"}, output);
  // Identification fails three times per call; each thread then releases its
  // client without a usage line.
  const auto released = [&] {
    const std::string text = zk::test::readFile(output);
    // True only with at least two such lines: with one, both searches find the same place, and
    // with none, both return npos.
    return text.find(kZeros) != text.rfind(kZeros);
  };
  for (int i = 0; i < 3000 && !released(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(released()) << zk::test::readFile(output);
  probe.stop(SIGTERM, std::chrono::seconds(10));
  EXPECT_NE(zk::test::readFile(output).find("nsislog 0 0\n"), std::string::npos);
  // Checked after both clients are released, so an empty record does not just mean that the test
  // looked too early.
  EXPECT_TRUE(services_.requestsTo("/AddUserLog").empty());
  EXPECT_TRUE(services_.requestsTo("/AddUserInfo").empty());
}

} // namespace
