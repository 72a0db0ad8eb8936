/*
 * Runs checkMD5 on real files in a temporary directory and looks at both of its effects: the
 * returned number and the record written beside the file as ".db". A result of 1 means one of the
 * two given digests matched and 0 that neither did; the failures tested here return the system's
 * error code instead. The record holds the version, "###" and the computed digest. The last test
 * bounds the memory used for a very large file.
 */
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/download_impl.h"
#include "platform/file_system.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace zk::engine {
namespace {

// The MD5 of zero bytes, so it fits the empty file that the first test writes.
constexpr const char* kEmptyMd5 = "d41d8cd98f00b204e9800998ecf8427e";

// The digest text compares without regard to case (upper case is how many
// tools print it); the record is always written in lower case.
TEST(Md5Check, ComparesWithoutRegardToCaseAndRecordsTheDigestInLowerCase) {
  zk::test::TempDir dir;
  const std::string file = dir.file("setup.exe");
  ASSERT_TRUE(zk::platform::writeFileAtomically(file, ""));
  CDownLoadImpl facade;
  const struct {
    const char* md5;
    const char* md5Extra;
    int result;
  } cases[] = {
      {kEmptyMd5, "", 1},
      {"", kEmptyMd5, 1},
      {"D41D8CD98F00B204E9800998ECF8427E", "", 1},
      {"", "D41D8cd98f00b204e9800998ecf8427E", 1},
      {"", "", 0},
      {"00000000000000000000000000000000", "d41d8cd98f00b204e9800998ecf8427", 0},
      {"D41D8CD98F00B204E9800998ECF8427", "D41D8CD98F00B204E9800998ECF8427EE", 0},
      {" d41d8cd98f00b204e9800998ecf8427e", "d41d8cd98f00b204e9800998ecf8427e ", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(facade.checkMD5(file, c.md5, c.md5Extra, "5.0.0.0"), c.result) << c.md5 << " / " << c.md5Extra;
    // Checked for mismatching rows too: the record carries the digest computed from the file, not
    // the one the caller expected.
    EXPECT_EQ(zk::test::readFile(file + ".db"), std::string("5.0.0.0###") + kEmptyMd5);
  }

  // The same path with new content must be hashed afresh, and the shorter record must replace the
  // longer one completely, with no old characters left at its end.
  ASSERT_TRUE(zk::platform::writeFileAtomically(file, "The quick brown fox jumps over the lazy dog"));
  EXPECT_EQ(facade.checkMD5(file, "9E107D9D372BB6826BD81D3542A419D6", "", "2.4"), 1);
  EXPECT_EQ(zk::test::readFile(file + ".db"), "2.4###9e107d9d372bb6826bd81d3542a419d6");
}

TEST(Md5Check, FailuresAreNeitherMatchNorMismatchAndRecordNothing) {
  zk::test::TempDir dir;
  CDownLoadImpl facade;
  // 2 is ENOENT here. It is returned although both digests are given, since there is no content to
  // compare them with.
  EXPECT_EQ(facade.checkMD5(dir.file("missing.exe"), kEmptyMd5, kEmptyMd5, "1"), 2);
  EXPECT_FALSE(zk::platform::fileExists(dir.file("missing.exe.db")));

  ASSERT_TRUE(zk::platform::createFolders(dir.file("folder.exe")));
  // A folder can be opened for reading, and only the read fails, so this covers a later step than
  // the missing file does.
  EXPECT_EQ(facade.checkMD5(dir.file("folder.exe"), kEmptyMd5, "", "1"), EISDIR);
  EXPECT_FALSE(zk::platform::fileExists(dir.file("folder.exe.db")));

  // An old record is not left looking like the new file's.
  ASSERT_TRUE(zk::platform::writeFileAtomically(dir.file("locked.exe"), "x"));
  ASSERT_TRUE(zk::platform::writeFileAtomically(dir.file("locked.exe.db"), "old"));
  ASSERT_EQ(::chmod(dir.file("locked.exe").c_str(), 0), 0);
  if (::geteuid() != 0) { // root reads any file
    EXPECT_EQ(facade.checkMD5(dir.file("locked.exe"), kEmptyMd5, "", "1"), EACCES);
    EXPECT_EQ(zk::test::readFile(dir.file("locked.exe.db")), "old");
  }
}

long peakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The kernel's peak resident size. Six characters skip the label, then stol passes over the
    // blanks and stops before the unit: "VmHWM:  5120 kB" gives 5120.
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

TEST(Md5Check, LargeSparseFileChecksInBoundedMemory) {
  zk::test::TempDir dir;
  const std::string file = dir.file("big.exe");
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // Extends the file to 4294967296 bytes without writing data; the hole reads as zeros, so the
  // digest below is that of 4 GiB of zeros. The LL matters, as 4 << 30 does not fit an int.
  ASSERT_EQ(::ftruncate(fd, 4LL << 30), 0);
  ::close(fd);
  // Must be read before the check: the peak does not fall again when memory is freed, so the
  // difference shows how far the check pushed it up.
  const long before = peakResidentKiB();
  CDownLoadImpl facade;
  EXPECT_EQ(facade.checkMD5(file, "c9a5a6878d97b48cc965c1e41859f034", "", "1"), 1);
  // A buffer the size of the file would raise the peak by 4 GiB.
  EXPECT_LT(peakResidentKiB() - before, 64 * 1024);
}

} // namespace

} // namespace zk::engine
