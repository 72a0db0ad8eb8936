// A link or a special file placed where a download writes (the target, its
// task file, the task file's temporary file) never makes the engine write
// through it: the download fails cleanly, or the link is replaced by a file
// of the engine's own.
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "download_run.h"
#include "platform/file_system.h"
#include "support/fault_server.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace zk::engine {
namespace {

const std::string kPrecious = "another program's data\n";

bool isRegularFile(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

struct Hazard {
  const char* name;
  // Places the hazard for a download into target; victim is a file of
  // someone else's (it may not exist yet).
  std::function<void(const std::string& target, const std::string& victim)> place;
  bool completes; // else the download fails to start
  bool victimExists = true;
};

const Hazard kHazards[] = {
    {"link at the target",
     [](const std::string& t, const std::string& v) { ASSERT_EQ(::symlink(v.c_str(), t.c_str()), 0); }, false},
    {"link at the target to a file that does not exist yet",
     [](const std::string& t, const std::string& v) {
       ::unlink(v.c_str());
       ASSERT_EQ(::symlink(v.c_str(), t.c_str()), 0);
     },
     false, false},
    {"pipe at the target", [](const std::string& t, const std::string&) { ASSERT_EQ(::mkfifo(t.c_str(), 0600), 0); },
     false},
    {"link at the task file",
     [](const std::string& t, const std::string& v) { ASSERT_EQ(::symlink(v.c_str(), (t + ".xml").c_str()), 0); },
     true},
    {"link at the task file's temporary file",
     [](const std::string& t, const std::string& v) { ASSERT_EQ(::symlink(v.c_str(), (t + ".xml.tmp").c_str()), 0); },
     true},
};

TEST(DownloadFileSafety, NothingIsWrittenThroughALinkOrASpecialFile) {
  const std::string body = zk::test::randomBytes(2 * 1048576 + 5, 9);
  zk::test::FaultServer server(body);
  for (const Hazard& hazard : kHazards) {
    SCOPED_TRACE(hazard.name);
    zk::test::TempDir out;
    zk::test::TempDir elsewhere;
    const std::string target = out.file("setup.exe");
    const std::string victim = elsewhere.file("victim");
    ASSERT_TRUE(zk::platform::writeFileAtomically(victim, kPrecious));
    hazard.place(target, victim);

    const auto outcome = zk::test::runDownload(server.url(), target, 10, std::chrono::seconds(30));
    if (hazard.completes) {
      EXPECT_TRUE(outcome.complete);
      EXPECT_EQ(zk::test::md5OfFile(target), zk::test::md5Of(body));
      // The task file is the engine's own file now.
      EXPECT_TRUE(isRegularFile(target + ".xml"));
    } else {
      EXPECT_EQ(outcome.init, EC_OPEN_FILE_FAIL);
      EXPECT_FALSE(outcome.workStarted);
      EXPECT_FALSE(zk::platform::fileExists(target + ".xml"));
    }
    // Whatever the link pointed at is as it was.
    if (hazard.victimExists) {
      EXPECT_EQ(zk::test::readFile(victim), kPrecious);
    } else {
      EXPECT_FALSE(zk::platform::fileExists(victim));
    }
  }
}

} // namespace

} // namespace zk::engine
