// The skin package: a ZIP archive of layouts, language files and images,
// opened from memory (the bytes linked into the executable) or from a file.
//
// Paths are looked up with "\\" or "/" as separators and in any letter case:
// "skin\\button_min.png" finds "skin/button_Min.png". An index of normalised
// names (lower case, "/" separators, no leading "./" or "/") maps to the
// archive's entries.
//
// Ownership: openMemory keeps a pointer to the caller's bytes, which must
// outlive the package (the embedded bytes live for the whole process).
// Threads: open on one thread; after that the const readers may be called
// from any thread (each read takes the package's lock, as libzip archives are
// not safe for concurrent use).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace zk::kit {

enum class PackageResult {
  ok = 0,
  notFound,     // file does not exist or cannot be read
  notAnArchive, // the bytes are no readable ZIP archive
  entryDamaged, // an entry cannot be decompressed
};

const char* describe(PackageResult result);

class SkinPackage {
public:
  SkinPackage();
  ~SkinPackage();
  SkinPackage(const SkinPackage&) = delete;
  SkinPackage& operator=(const SkinPackage&) = delete;

  PackageResult openMemory(const void* data, size_t size);
  PackageResult openFile(const std::string& path);
  bool isOpen() const { return archive_ != nullptr; }

  // The content of the entry; notFound when there is no such file.
  PackageResult read(std::string_view path, std::string& content) const;
  bool contains(std::string_view path) const;
  // The entries' names as stored, folders included ("skin/"), in archive order.
  std::vector<std::string> entries() const;

  static std::string normalise(std::string_view path);

private:
  void close();
  PackageResult index();

  std::string fileBytes_; // the archive's bytes when opened from a file
  mutable std::mutex mutex_;
  zip* archive_ = nullptr;
  std::map<std::string, uint64_t> index_; // normalised name -> entry number
  std::vector<std::string> names_;
};

} // namespace zk::kit
