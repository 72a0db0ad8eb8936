// A disk that refuses the download's bytes (full, or failing): the download
// stops asking the server and says why, and once the disk takes bytes again
// the next run resumes from what was stored.
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "support/child_process.h"
#include "support/eventually.h"
#include "support/fault_server.h"
#include "support/file_size_limit.h"
#include "support/std_regex.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace zk::engine {
namespace {

constexpr int64_t kMiB = 1048576;

TEST(DiskFailure, ARefusedWriteStopsTheDownloadAndTheNextRunResumes) {
  zk::test::TempDir out;
  const std::string body = zk::test::randomBytes(6 * kMiB + 5, 9);
  zk::test::FaultServer server(body);
  const std::string target = out.file("f.bin");
  const std::string output = out.file("first.txt");
  // The stall limit would end a download that kept failing after 1.2 s.
  const std::vector<std::string> fetch = {"env",   "ZK_CLOCK_SPEED=25",  ZK_FETCH_PATH, server.url(), target,
                                          "--log", out.file("fetch.log")};

  int first = -1;
  {
    zk::test::FileSizeLimit limit(2 * kMiB + 1000);
    ASSERT_TRUE(limit.set());
    first = zk::test::runProgram(fetch, output);
  }
  EXPECT_EQ(first, 7) << zk::test::readFile(output);
  EXPECT_NE(zk::test::readFile(output).find("cannot write " + target), std::string::npos) << zk::test::readFile(output);
  const std::string log = zk::test::readFile(out.file("fetch.log"));
  EXPECT_NE(log.find("the download stops"), std::string::npos);
  // Each refused write says how much of what arrived was written.
  const std::regex refused(R"( Write Error\. Task id：\d+ Download to:\d+ Receive:\d+ Write:\d+ Task EndPos:\d+)");
  size_t refusals = 0;
  for (size_t at = log.find(" Write Error."); at != std::string::npos; at = log.find(" Write Error.", at + 1)) {
    const std::string line = log.substr(at, log.find('\n', at) - at);
    EXPECT_TRUE(std::regex_search(line, refused)) << line;
    ++refusals;
  }
  EXPECT_GE(refusals, 1u) << log;
  // What was in flight when the disk refused, no more: six segments, each
  // asked once (a retrying engine asks thousands of times before its stall
  // limit).
  EXPECT_LE(server.getRequests(), 10) << "the server was asked again for bytes that could not be stored";
  const auto firstRun = static_cast<size_t>(server.requests());

  // Room again: the run resumes. The segments below the limit were stored
  // and are not asked for again.
  std::vector<std::string> resume = fetch;
  resume.insert(resume.end(), {"--md5", zk::test::md5Of(body)});
  EXPECT_EQ(zk::test::runProgram(resume, out.file("second.txt")), 0) << zk::test::readFile(out.file("second.txt"));
  EXPECT_EQ(zk::test::md5OfFile(target), zk::test::md5Of(body));
  const auto requests = server.requestLog();
  for (size_t i = firstRun; i < requests.size(); ++i) {
    EXPECT_NE(requests[i].range, "bytes=0-1048575");
    EXPECT_NE(requests[i].range, "bytes=1048576-2097151");
  }
}

// Bytes gathered for a segment are written when its answer ends. When the
// disk takes only part of them there, the line says how many arrived and
// how many of them were written.
TEST(DiskFailure, AWriteRefusedAtTheEndOfAnAnswerSaysHowMuchOfItWasWritten) {
  zk::test::TempDir out;
  // One segment, whose answer is cut after fewer bytes than are gathered
  // before a write; the disk takes the first 40000 of them.
  zk::test::FaultPlan cut;
  cut.cutAfterBytes = 60000;
  cut.cutOnce = true;
  zk::test::FaultServer server(zk::test::randomBytes(kMiB, 5), cut);
  const std::string target = out.file("f.bin");
  const std::string log = out.file("fetch.log");
  // The clock at a tenth: the gathered bytes wait a second for their write
  // instead of a tenth, so a busy machine cannot write them before the cut.
  const std::vector<std::string> fetch = {
      "env", "ZK_CLOCK_SPEED=0.1", ZK_FETCH_PATH, server.url(), target, "--workers", "1", "--log", log};
  int result = -1;
  {
    zk::test::FileSizeLimit limit(40000);
    ASSERT_TRUE(limit.set());
    result = zk::test::runProgram(fetch, out.file("output.txt"));
  }
  EXPECT_EQ(result, 7) << zk::test::readFile(out.file("output.txt"));
  const std::string text = zk::test::readFile(log);
  EXPECT_NE(text.find(" Thread: 1 Write Error. Task id：1 Download to:40000 Receive:60000 Write:40000 Task EndPos:" +
                      std::to_string(kMiB) + "\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(zk::test::fileSize(target), 40000);
}

// A FILE that cannot be opened for writing is told as a file that cannot be
// written (exit 7), with the reason in the log, before the server is asked
// for anything: never as a server that failed.
TEST(DiskFailure, AFileThatCannotBeOpenedIsToldBeforeAnyRequest) {
  zk::test::FaultServer server(zk::test::randomBytes(kMiB, 9));
  zk::test::TempDir out;
  const std::string program = out.file("running.exe");
  ASSERT_TRUE(std::filesystem::copy_file("/bin/sleep", program));
  zk::test::ChildProcess running({program, "60"});
  ASSERT_TRUE(zk::test::eventually([&] { return zk::platform::isRunningProgram(program); }));
  std::filesystem::create_directories(out.file("a folder"));

  const struct {
    const char* what;
    std::string target;
    const char* reason;
  } cases[] = {
      {"a folder in its place", out.file("a folder"), "Is a directory"},
      {"a program running from it", program, "Text file busy"},
      {"its folder missing", out.file("missing/f.bin"), "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string log = out.file("fetch.log");
    std::filesystem::remove(log);
    const int before = server.getRequests();
    EXPECT_EQ(zk::test::runProgram({ZK_FETCH_PATH, server.url(), c.target, "--log", log}, out.file("output.txt")), 7)
        << zk::test::readFile(out.file("output.txt"));
    EXPECT_NE(zk::test::readFile(log).find(" [Error]: Cannot open " + c.target + ": " + c.reason), std::string::npos)
        << zk::test::readFile(log);
    EXPECT_NE(zk::test::readFile(out.file("output.txt")).find("zk-fetch: cannot open " + c.target + ": " + c.reason),
              std::string::npos)
        << zk::test::readFile(out.file("output.txt"));
    EXPECT_EQ(server.getRequests(), before);
  }
}

} // namespace

} // namespace zk::engine
