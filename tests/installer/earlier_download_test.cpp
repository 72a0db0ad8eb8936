// Whether a setup program of an earlier run is used again: a checked one only
// when the digest record names the configured version and one of the
// configured digests (the record is deleted in every case, and something
// else than a small regular file in its place is never read); an
// interrupted one when its purpose record does and its task file is usable.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config_fixture.h"
#include "engine/task_file.h"
#include "installer/download_purpose.h"
#include "installer/earlier_download.h"
#include "installer/work_folder.h"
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

// Loads the product with this version and these digests; 1 when loaded.
int loadProduct(zk::installer::CConfigure& configuration, const char* version = "5.0.0.0", const char* md5 = kMd5,
                const char* md5Extra = kMd5Extra) {
  return configuration.loadFromFile(lookupOf({{"Software_name", "Zendrik Lumivo"},
                                              {"Process_name", "lumivo"},
                                              {"Download_url", "http://127.0.0.1:9/LumivoSetup.exe"},
                                              {"Software_version", version},
                                              {"Md5", md5},
                                              {"Md5_extra", md5Extra}}));
}

// A setup file and its task file as an earlier run leaves them, without a
// digest record.
void leaveEarlierDownload(const zk::installer::CWorkFolder& work) {
  std::string folder;
  ASSERT_TRUE(work.createWorkFolder(folder));
  ASSERT_TRUE(zk::platform::writeFileAtomically(work.setupFilePath(), "setup"));
  ASSERT_TRUE(zk::platform::writeFileAtomically(work.taskFilePath(), "<task/>"));
  zk::platform::deleteFile(work.digestRecordPath());
}

TEST_F(EarlierDownload, IsKeptOnlyForTheConfiguredVersionAndDigest) {
  // Digests as a configuration may write them: as common tools print them.
  constexpr const char* kUpperMd5 = "0123456789ABCDEF0123456789ABCDEF";
  constexpr const char* kMixedMd5Extra = "FEDCBA9876543210fedcba9876543210";
  const struct {
    const char* what;
    const char* record; // nullptr: no record
    bool kept;
    const char* md5 = kMd5; // configured
    const char* md5Extra = kMd5Extra;
  } cases[] = {
      {"version and digest match", "5.0.0.0###0123456789abcdef0123456789abcdef", true},
      {"the digest in upper case", "5.0.0.0###0123456789ABCDEF0123456789ABCDEF", true},
      {"the extra digest", "5.0.0.0###fedcba9876543210fedcba9876543210", true},
      {"another version", "4.9.0.0###0123456789abcdef0123456789abcdef", false},
      {"another digest", "5.0.0.0###00000000000000000000000000000000", false},
      {"no separator", "5.0.0.00123456789abcdef0123456789abcdef", false},
      {"an empty record", "", false},
      {"no record", nullptr, false},
      {"the configured digest in upper case", "5.0.0.0###0123456789abcdef0123456789abcdef", true, kUpperMd5},
      {"the configured extra digest in mixed case", "5.0.0.0###fedcba9876543210fedcba9876543210", true, kUpperMd5,
       kMixedMd5Extra},
      {"another digest in upper case", "5.0.0.0###00000000000000000000000000000000", false, kUpperMd5, kMixedMd5Extra},
      {"a digest one digit short", "5.0.0.0###0123456789abcdef0123456789abcde", false, kUpperMd5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zk::installer::CConfigure configuration(46, 1033, 102);
    ASSERT_EQ(loadProduct(configuration, "5.0.0.0", c.md5, c.md5Extra), 1);
    const zk::installer::CWorkFolder work(configuration);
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

// A task file of two segments, half of each done, writing into target.
std::string taskFileFor(const std::string& target, int tasks = 2, int64_t contentLength = 2 << 20) {
  zk::engine::taskfile::TaskFileContent content;
  content.tasksCount = tasks;
  content.contentLength = contentLength;
  for (int i = 0; i < tasks; ++i) {
    const int64_t start = int64_t{i} << 20;
    content.tasks.push_back({start, i + 1 < tasks ? start + (1 << 20) - 1 : contentLength, start + (1 << 19),
                             "http://127.0.0.1:9/LumivoSetup.exe", target, 2, i + 1, 1});
  }
  return zk::engine::taskfile::render(content);
}

// A download cut off before its check has no digest record: it is kept to
// resume only when its purpose record names the configured version and
// one of the configured digests and its task file is a usable plan for the
// setup file. Otherwise the setup file, task file and purpose record go.
TEST_F(EarlierDownload, AnInterruptedDownloadIsKeptForTheSamePurposeAndAUsableTaskFile) {
  zk::installer::CConfigure configuration(46, 1033, 102);
  ASSERT_EQ(loadProduct(configuration), 1);
  const zk::installer::CWorkFolder work(configuration);
  std::string folder;
  ASSERT_TRUE(work.createWorkFolder(folder));
  const std::string setup = work.setupFilePath();
  const std::string usable = taskFileFor(setup);
  const std::string elsewhere = dir_.file("elsewhere.xml");
  ASSERT_TRUE(zk::platform::writeFileAtomically(elsewhere, usable));

  const struct {
    const char* what;
    const char* purpose; // nullptr: no purpose record
    std::string task;    // "-": no task file; "link": a link to a usable one
    bool kept;
  } cases[] = {
      {"same version and digest", "5.0.0.0\n0123456789abcdef0123456789abcdef\n\n", usable, true},
      {"the extra digest", "5.0.0.0\nfedcba9876543210fedcba9876543210\n\n", usable, true},
      {"either recorded digest", "5.0.0.0\n00000000000000000000000000000000\nfedcba9876543210fedcba9876543210\n",
       usable, true},
      {"another version", "4.9.0.0\n0123456789abcdef0123456789abcdef\n\n", usable, false},
      {"another digest", "5.0.0.0\n00000000000000000000000000000000\n\n", usable, false},
      {"a digest in another case", "5.0.0.0\n0123456789ABCDEF0123456789ABCDEF\n\n", usable, true},
      {"no digest at all", "5.0.0.0\n\n\n", usable, false},
      {"an empty record", "", usable, false},
      {"no purpose record", nullptr, usable, false},
      {"no task file", "5.0.0.0\n0123456789abcdef0123456789abcdef\n\n", "-", false},
      {"a task file that is not XML", "5.0.0.0\n0123456789abcdef0123456789abcdef\n\n", "<TaskInfo><Task>", false},
      {"a task file without tasks", "5.0.0.0\n0123456789abcdef0123456789abcdef\n\n", taskFileFor(setup, 0), false},
      {"a task file without a size", "5.0.0.0\n0123456789abcdef0123456789abcdef\n\n", taskFileFor(setup, 2, 0), false},
      {"a task file counting more tasks than it holds", "5.0.0.0\n0123456789abcdef0123456789abcdef\n\n",
       [&] {
         std::string text = usable;
         text.replace(text.find("<TasksCount>2<"), 14, "<TasksCount>3<");
         return text;
       }(),
       false},
      {"a task file for another target", "5.0.0.0\n0123456789abcdef0123456789abcdef\n\n",
       taskFileFor(dir_.file("other.exe")), false},
      {"a link in the task file's place", "5.0.0.0\n0123456789abcdef0123456789abcdef\n\n", "link", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(zk::platform::writeFileAtomically(setup, "half a setup program"));
    zk::platform::deleteFile(work.taskFilePath());
    if (c.task == "link") {
      ASSERT_EQ(::symlink(elsewhere.c_str(), work.taskFilePath().c_str()), 0);
    } else if (c.task != "-") {
      ASSERT_TRUE(zk::platform::writeFileAtomically(work.taskFilePath(), c.task));
    }
    zk::platform::deleteFile(work.purposeRecordPath());
    if (c.purpose != nullptr) {
      ASSERT_TRUE(zk::platform::writeFileAtomically(work.purposeRecordPath(), c.purpose));
    }

    EXPECT_EQ(zk::installer::reviewEarlierDownload(work, configuration), c.kept);
    EXPECT_EQ(fileExists(setup), c.kept);
    EXPECT_EQ(fileExists(work.taskFilePath()), c.kept);
    EXPECT_EQ(fileExists(work.purposeRecordPath()), c.kept);
    EXPECT_FALSE(fileExists(work.digestRecordPath()));
  }
  // The link was removed, not followed.
  EXPECT_TRUE(fileExists(elsewhere));
}

// The record written when a download starts is the one the review accepts;
// a digest record, when there is one, still decides alone.
TEST_F(EarlierDownload, ThePurposeRecordWrittenAtTheStartIsTheOneKeptAndTheDigestRecordStillDecides) {
  const auto load = [](zk::installer::CConfigure& configuration, const char* version, const char* md5) {
    return loadProduct(configuration, version, md5, "");
  };
  zk::installer::CConfigure configuration(46, 1033, 102);
  ASSERT_EQ(load(configuration, "5.0.0.0", kMd5), 1);
  const zk::installer::CWorkFolder work(configuration);
  std::string folder;
  ASSERT_TRUE(work.createWorkFolder(folder));
  const auto startDownload = [&] {
    ASSERT_TRUE(zk::platform::writeFileAtomically(work.setupFilePath(), "half a setup program"));
    ASSERT_TRUE(zk::platform::writeFileAtomically(work.taskFilePath(), taskFileFor(work.setupFilePath())));
    ASSERT_TRUE(zk::installer::writeDownloadPurpose(work, configuration));
  };

  startDownload();
  EXPECT_EQ(zk::test::readFile(work.purposeRecordPath()), std::string("5.0.0.0\n") + kMd5 + "\n\n");
  EXPECT_FALSE(fileExists(work.purposeRecordPath() + ".tmp"));
  EXPECT_TRUE(zk::installer::reviewEarlierDownload(work, configuration));
  EXPECT_TRUE(fileExists(work.setupFilePath()));

  // A digest record of another digest outweighs a matching purpose record.
  ASSERT_TRUE(zk::platform::writeFileAtomically(work.digestRecordPath(), "5.0.0.0###00000000000000000000000000000000"));
  EXPECT_FALSE(zk::installer::reviewEarlierDownload(work, configuration));
  EXPECT_FALSE(fileExists(work.setupFilePath()));
  EXPECT_FALSE(fileExists(work.purposeRecordPath()));

  // Another configured digest: the interrupted download is not this one.
  startDownload();
  zk::installer::CConfigure changed(46, 1033, 102);
  ASSERT_EQ(load(changed, "5.0.0.0", kMd5Extra), 1);
  EXPECT_FALSE(zk::installer::reviewEarlierDownload(zk::installer::CWorkFolder(changed), changed));
  EXPECT_FALSE(fileExists(work.setupFilePath()));

  // Another configured version names another setup file: the old version's
  // interrupted download goes too, and nothing but the installer's own files.
  startDownload();
  ASSERT_TRUE(zk::platform::writeFileAtomically(folder + "notes.exe", "not ours"));
  ASSERT_TRUE(zk::platform::writeFileAtomically(folder + "LumivoSetup5.0.0.0.exe.log", "a log"));
  zk::installer::CConfigure newer(46, 1033, 102);
  ASSERT_EQ(load(newer, "5.1.0.0", kMd5), 1);
  const zk::installer::CWorkFolder newerWork(newer);
  ASSERT_NE(newerWork.setupFilePath(), work.setupFilePath());
  EXPECT_FALSE(zk::installer::reviewEarlierDownload(newerWork, newer));
  EXPECT_FALSE(fileExists(work.setupFilePath()));
  EXPECT_FALSE(fileExists(work.taskFilePath()));
  EXPECT_FALSE(fileExists(work.purposeRecordPath()));
  EXPECT_TRUE(fileExists(folder + "notes.exe"));
  EXPECT_TRUE(fileExists(folder + "LumivoSetup5.0.0.0.exe.log"));
}

// A pipe, a link or a folder in the place of the record is a damaged record
// (the download is not kept), read neither through the link nor without an
// end; a record larger than one of ours is damaged too.
TEST_F(EarlierDownload, AnOddFileInPlaceOfTheRecordKeepsNothing) {
  zk::installer::CConfigure configuration(46, 1033, 102);
  ASSERT_EQ(loadProduct(configuration), 1);
  const zk::installer::CWorkFolder work(configuration);
  const std::string matching = std::string("5.0.0.0###") + kMd5;
  std::vector<zk::test::OddFile> odd = zk::test::oddFiles();
  odd.push_back({"a record of more than 4096 bytes", S_IFREG, [](const std::string& path, const std::string&) {
                   ASSERT_TRUE(zk::platform::writeFileAtomically(path, std::string("5.0.0.0###") + kMd5 + "\n" +
                                                                           std::string(4096, '#')));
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
