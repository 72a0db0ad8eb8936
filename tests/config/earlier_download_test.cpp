// Whether a setup program of an earlier run is used again: only when the
// digest record names the configured version and one of the configured
// digests. The record is deleted in every case.
#include <gtest/gtest.h>

#include "Common/earlier_download.h"
#include "Common/work_folder.h"
#include "config_fixture.h"
#include "platform/file_system.h"

namespace {

using zk::configtest::ConfigTest;
using zk::configtest::lookupOf;
using zk::platform::fileExists;

using EarlierDownload = ConfigTest;

constexpr const char* kMd5 = "0123456789abcdef0123456789abcdef";
constexpr const char* kMd5Extra = "fedcba9876543210fedcba9876543210";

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
  ASSERT_EQ(configuration.loadFromFile(lookupOf({{"Software_name", "Zendrik Lumivo"}, {"Process_name", "lumivo"},
                                                 {"Download_url", "http://127.0.0.1:9/LumivoSetup.exe"},
                                                 {"Software_version", "5.0.0.0"},
                                                 {"Md5", kMd5},
                                                 {"Md5_extra", kMd5Extra}})),
            1);
  const CWorkFolder work(configuration);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string folder;
    ASSERT_TRUE(work.createWorkFolder(folder));
    ASSERT_TRUE(zk::platform::writeFileAtomically(work.setupFilePath(), "setup"));
    ASSERT_TRUE(zk::platform::writeFileAtomically(work.taskFilePath(), "<task/>"));
    zk::platform::deleteFile(work.digestRecordPath());
    if (c.record != nullptr) {
      ASSERT_TRUE(zk::platform::writeFileAtomically(work.digestRecordPath(), c.record));
    }

    EXPECT_EQ(zk::installer::reviewEarlierDownload(work, configuration), c.kept);
    EXPECT_EQ(fileExists(work.setupFilePath()), c.kept);
    EXPECT_EQ(fileExists(work.taskFilePath()), c.kept);
    EXPECT_FALSE(fileExists(work.digestRecordPath()));
  }
}

} // namespace
