// What the MD5 check says when a step before the digest fails: each step
// has its own text, in the diagnostic log or on the standard output (which
// the debug mode's console shows), with the step's error code, and no other
// step's text appears.
#include <cerrno>
#include <easylogging++.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/download_impl.h"
#include "platform/file_system.h"
#include "support/child_process.h"
#include "support/fault_server.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace zk::engine {
namespace {

// The beginning of every failure text of the check, one per step.
const char* const kStepTexts[] = {
    " [Error] : Error opening file ", "ReadFile failed: ",      " CryptAcquireContext failed: ",
    "CryptCreateHash failed: ",       "CryptHashData failed: ", " CryptGetHashParam failed: "};

// The step texts that text contains.
std::vector<std::string> stepTextsIn(const std::string& text) {
  std::vector<std::string> found;
  for (const char* step : kStepTexts) {
    if (text.find(step) != std::string::npos) found.push_back(step);
  }
  return found;
}

// The diagnostic log goes to path as well while the object lives.
class LogToFile {
public:
  explicit LogToFile(const std::string& path) {
    el::Loggers::reconfigureAllLoggers(el::ConfigurationType::Filename, path);
    el::Loggers::reconfigureAllLoggers(el::ConfigurationType::ToFile, "true");
  }
  ~LogToFile() { el::Loggers::reconfigureAllLoggers(el::ConfigurationType::ToFile, "false"); }
  LogToFile(const LogToFile&) = delete;
  LogToFile& operator=(const LogToFile&) = delete;
};

TEST(Md5FailureText, EachFailingStepSaysItsOwnTextWithItsCode) {
  zk::test::TempDir dir;
  ASSERT_TRUE(zk::platform::writeFileAtomically(dir.file("file"), "x"));
  ASSERT_TRUE(zk::platform::createFolders(dir.file("folder.exe")));
  const struct {
    const char* what;
    std::string path;
    int code;
    bool onStandardOutput; // else in the log
    const char* step;      // of kStepTexts
    std::string text;
  } cases[] = {
      {"a missing file", dir.file("missing.exe"), ENOENT, false, kStepTexts[0],
       " [Error] : Error opening file " + dir.file("missing.exe") + " ErrorCode 2\n"},
      {"a path below a file", dir.file("file/setup.exe"), ENOTDIR, false, kStepTexts[0],
       " [Error] : Error opening file " + dir.file("file/setup.exe") + " ErrorCode 20\n"},
      // A folder opens, but reading it fails.
      {"a folder", dir.file("folder.exe"), EISDIR, true, kStepTexts[1], "ReadFile failed: 21\n"},
  };
  CDownLoadImpl facade;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string logPath = dir.file(std::string(c.what) + ".log");
    int result = 0;
    testing::internal::CaptureStdout();
    {
      const LogToFile logged(logPath);
      result = facade.checkMD5(c.path, "", "", "1");
      el::Loggers::flushAll();
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    const std::string log = zk::test::readFile(logPath);
    EXPECT_EQ(result, c.code);
    const std::string& where = c.onStandardOutput ? printed : log;
    EXPECT_NE(where.find(c.text), std::string::npos) << where;
    EXPECT_EQ(stepTextsIn(log + printed), std::vector<std::string>{c.step}) << log << printed;
  }
}

// A crypto library that refuses MD5 (configured for FIPS only) fails the
// computation's start, which prints its line; zk-fetch, which checks the
// download as the installer does, tells the check's failure.
TEST(Md5FailureText, AnMd5TheCryptoLibraryRefusesFailsAtTheStartOfTheComputation) {
  zk::test::TempDir dir;
  const std::string body = zk::test::randomBytes(100000, 3);
  zk::test::FaultServer server(body);
  const std::string config = dir.file("fips-only.cnf");
  std::ofstream(config) << "openssl_conf = init\n[init]\nalg_section = evp\n[evp]\ndefault_properties = fips=yes\n";
  const std::string output = dir.file("output.txt");
  EXPECT_EQ(zk::test::runProgram({"env", "OPENSSL_CONF=" + config, ZK_FETCH_PATH, server.url(), dir.file("f.bin"),
                                  "--md5", zk::test::md5Of(body)},
                                 output),
            6);
  const std::string printed = zk::test::readFile(output);
  // The file arrived whole; only its check failed.
  EXPECT_EQ(zk::test::md5OfFile(dir.file("f.bin")), zk::test::md5Of(body));
  EXPECT_NE(printed.find("CryptCreateHash failed: 5\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("zk-fetch: MD5 check failed: Input/output error\n"), std::string::npos) << printed;
  EXPECT_EQ(stepTextsIn(printed), std::vector<std::string>{"CryptCreateHash failed: "}) << printed;
}

} // namespace

} // namespace zk::engine
