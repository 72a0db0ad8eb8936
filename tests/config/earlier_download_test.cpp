// Whether a setup program of an earlier run is used again: only when the
// digest record names the configured version and one of the configured
// digests. The record is deleted in every case; something else than a small
// regular file in its place is never read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Common/earlier_download.h"
#include "Common/work_folder.h"
#include "config_fixture.h"
#include "platform/file_system.h"
#include "support/odd_files.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace {

using zk::configtest::ConfigTest;
using zk::configtest::lookupOf;
using zk::platform::fileExists;

using EarlierDownload = ConfigTest;

constexpr const char* kMd5 = "0123456789abcdef0123456789abcdef";
constexpr const char* kMd5Extra = "fedcba9876543210fedcba9876543210";

// The product of these tests: version 5.0.0.0 with two digests.
void configure(CConfigure& configuration) {
  ASSERT_EQ(configuration.loadFromFile(lookupOf({{"Software_name", "Zendrik Lumivo"}, {"Process_name", "lumivo"},
                                                 {"Download_url", "http://127.0.0.1:9/LumivoSetup.exe"},
                                                 {"Software_version", "5.0.0.0"},
                                                 {"Md5", kMd5},
                                                 {"Md5_extra", kMd5Extra}})),
            1);
}

// A setup file and its task file as an earlier run leaves them, without a
// digest record.
void leaveEarlierDownload(const CWorkFolder& work) {
  std::string folder;
  ASSERT_TRUE(work.createWorkFolder(folder));
  ASSERT_TRUE(zk::platform::writeFileAtomically(work.setupFilePath(), "setup"));
  ASSERT_TRUE(zk::platform::writeFileAtomically(work.taskFilePath(), "<task/>"));
  zk::platform::deleteFile(work.digestRecordPath());
}

TEST_F(EarlierDownload, IsKeptOnlyForTheConfiguredVersionAndDigest) {
  const struct {
    const char* what;
    const char* record; // nullptr: no record
    bool kept;
  } cases[] = {
      {"version and digest match", "5.0.0.0###0123456789abcdef0123456789abcdef", true},
      {"the digest in upper case", "5.0.0.0###0123456789ABCDEF0123456789ABCDEF", true},
      {"the extra digest", "5.0.0.0###fedcba9876543210fedcba9876543210", true},
      {"another version", "4.9.0.0###0123456789abcdef0123456789abcdef", false},
      {"another digest", "5.0.0.0###00000000000000000000000000000000", false},
      {"no separator", "5.0.0.00123456789abcdef0123456789abcdef", false},
      {"an empty record", "", false},
      {"no record", nullptr, false},
  };
  CConfigure configuration(46, 1033, 102);
  ASSERT_NO_FATAL_FAILURE(configure(configuration));
  const CWorkFolder work(configuration);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(leaveEarlierDownload(work));
    if (c.record != nullptr) {
      ASSERT_TRUE(zk::platform::writeFileAtomically(work.digestRecordPath(), c.record));
    }

    EXPECT_EQ(zk::installer::reviewEarlierDownload(work, configuration), c.kept);
    EXPECT_EQ(fileExists(work.setupFilePath()), c.kept);
    EXPECT_EQ(fileExists(work.taskFilePath()), c.kept);
    EXPECT_FALSE(fileExists(work.digestRecordPath()));
  }
}

// A pipe, a link or a folder in the place of the record is a damaged record
// (the download is not kept), read neither through the link nor without an
// end; a record larger than one of ours is damaged too.
TEST_F(EarlierDownload, AnOddFileInPlaceOfTheRecordKeepsNothing) {
  CConfigure configuration(46, 1033, 102);
  ASSERT_NO_FATAL_FAILURE(configure(configuration));
  const CWorkFolder work(configuration);
  const std::string matching = std::string("5.0.0.0###") + kMd5;
  std::vector<zk::test::OddFile> odd = zk::test::oddFiles();
  odd.push_back({"a record of more than 4096 bytes", S_IFREG, [](const std::string& path, const std::string&) {
                   ASSERT_TRUE(zk::platform::writeFileAtomically(
                       path, std::string("5.0.0.0###") + kMd5 + "\n" + std::string(4096, '#')));
                 }});
  for (const zk::test::OddFile& placed : odd) {
    SCOPED_TRACE(placed.name);
    const zk::test::TempDir elsewhere;
    // A matching record elsewhere: read through a link, it would keep the download.
    const std::string target = elsewhere.file("record.db");
    ASSERT_TRUE(zk::platform::writeFileAtomically(target, matching));
    ASSERT_NO_FATAL_FAILURE(leaveEarlierDownload(work));
    ASSERT_NO_FATAL_FAILURE(placed.place(work.digestRecordPath(), target));

    EXPECT_FALSE(zk::installer::reviewEarlierDownload(work, configuration));
    EXPECT_FALSE(fileExists(work.setupFilePath()));
    EXPECT_FALSE(fileExists(work.taskFilePath()));
    EXPECT_EQ(zk::test::readFile(target), matching);
    // A folder cannot be deleted as a file (it goes before the next case);
    // all else in the record's place is.
    if (placed.type != S_IFDIR) {
      EXPECT_EQ(zk::test::fileTypeAt(work.digestRecordPath()), 0);
    }
    ::rmdir(work.digestRecordPath().c_str());
  }
}

} // namespace
