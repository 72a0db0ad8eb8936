// zk-skin-pack: the skin package's packer.
//
//   zk-skin-pack FOLDER ARCHIVE
//     packs FOLDER into the ZIP archive ARCHIVE (skin_archive.h); the build
//     makes the package with it.
//   zk-skin-pack --into PROGRAM SOURCE -o OUT
//     writes OUT: the built program PROGRAM (zendrik-setup, or any program
//     that embeds the package) with the package of SOURCE, a skin folder or
//     a package archive, in place of its own. The package is checked first
//     as the build checks its own (skin_package_check.h); a package with a
//     problem is refused, each problem named with its file, and nothing is
//     written. OUT keeps PROGRAM's mode.
//
// Both forms write beside the target and rename, so a failure never leaves
// a part of a file. Exit 0 written, 1 the package was refused, 2 a file
// could not be read or written or PROGRAM holds no replaceable package,
// 64 wrong usage.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/skin_package.h"
#include "kit/skin_section.h"
#include "skin_archive.h"
#include "skin_package_check.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWritten = 0;
constexpr int kRefused = 1;
constexpr int kFileFault = 2;
constexpr int kUsage = 64;

int fail(int code, const std::string& message) {
  std::fprintf(stderr, "zk-skin-pack: %s\n", message.c_str());
  return code;
}

int usage() {
  std::fprintf(stderr,
               "usage: zk-skin-pack FOLDER ARCHIVE\n"
               "       zk-skin-pack --into PROGRAM SKIN_FOLDER_OR_ZIP -o OUT\n");
  return kUsage;
}

bool readWhole(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Writes bytes to a new file beside path, with mode, synced, then renames it
// over path. On failure the new file goes and path is as it was.
bool writeBeside(const std::string& path, std::string_view bytes, mode_t mode, std::string& error) {
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    error = "cannot write beside " + path + ": " + std::strerror(errno);
    return false;
  }
  bool written = ::fchmod(fd, mode) == 0;
  for (size_t at = 0; written && at < bytes.size();) {
    const ssize_t put = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (put < 0 && errno == EINTR) continue;
    written = put > 0;
    if (written) at += static_cast<size_t>(put);
  }
  written = written && ::fsync(fd) == 0;
  written = ::close(fd) == 0 && written;
  if (written && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
  error = "cannot write " + path + ": " + std::strerror(errno);
  ::unlink(temporary.c_str());
  return false;
}

int packArchive(const std::string& folder, const std::string& archivePath) {
  std::string archive;
  std::string error;
  if (!zk::tools::packFolder(folder, archive, error)) return fail(kFileFault, error);
  if (!writeBeside(archivePath, archive, 0644, error)) return fail(kFileFault, error);
  return kWritten;
}

int packInto(const std::string& programPath, const std::string& source, const std::string& outPath) {
  // The package: a folder packed as the build packs skin/, or an archive as it is.
  std::string package;
  std::string where; // how problems name their files
  std::error_code failure;
  if (fs::is_directory(source, failure)) {
    std::string error;
    if (!zk::tools::packFolder(source, package, error)) return fail(kFileFault, error);
    where = (fs::path(source) / "").string();
  } else if (fs::is_regular_file(source, failure)) {
    if (!readWhole(source, package)) return fail(kFileFault, "cannot read " + source);
    where = source + ": ";
  } else {
    return fail(kFileFault, "no skin folder or package archive " + source);
  }
  zk::kit::SkinPackage opened;
  if (const zk::kit::PackageResult result = opened.openMemory(package.data(), package.size());
      result != zk::kit::PackageResult::ok)
    return fail(kRefused, source + ": " + zk::kit::describe(result) + "; " + outPath + " not written");
  if (const std::size_t problems = zk::tools::reportPackageProblems(opened, where, stderr); problems > 0) {
    return fail(kRefused, std::to_string(problems) + " problem(s) in the skin package " + source + "; " + outPath +
                              " not written");
  }

  std::string program;
  struct stat status {};
  if (::stat(programPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || !readWhole(programPath, program))
    return fail(kFileFault, "cannot read " + programPath);
  std::string written;
  if (const zk::kit::SectionResult result = zk::kit::replaceSkinSection(program, package, written);
      result != zk::kit::SectionResult::ok)
    return fail(kFileFault, programPath + ": " + zk::kit::describe(result) + "; " + outPath + " not written");
  std::string error;
  if (!writeBeside(outPath, written, status.st_mode & 07777, error)) return fail(kFileFault, error);
  return kWritten;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) != "--into") return packArchive(argv[1], argv[2]);
  if (argc == 6 && std::string_view(argv[1]) == "--into" && std::string_view(argv[4]) == "-o")
    return packInto(argv[2], argv[3], argv[5]);
  return usage();
}
