/*
 * Reads files out of a ZIP archive by a forgiving path. Both ways of opening end in openMemory,
 * which drops the previous archive, opens the new one over the bytes and calls index to map
 * normalised names to entry numbers. Lookups normalise their path the same way, so both sides must
 * go through normalise. The readers share one lock, and read hands out an entry whole or not at
 * all.
 */
#include "kit/skin_package.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <zip.h>

#include "kit/attribute_value.h"

namespace zk::kit {

const char* describe(PackageResult result) {
  switch (result) {
  case PackageResult::ok: return "ok";
  case PackageResult::notFound: return "not found";
  case PackageResult::notAnArchive: return "not a readable ZIP archive";
  case PackageResult::entryDamaged: return "damaged entry";
  }
  return "unknown";
}

SkinPackage::SkinPackage() = default;

SkinPackage::~SkinPackage() { close(); }

void SkinPackage::close() {
  // Discards rather than closes, as there are no changes to write; this releases the source too.
  if (archive_) zip_discard(archive_);
  archive_ = nullptr;
  index_.clear();
  names_.clear();
}

std::string SkinPackage::normalise(std::string_view path) {
  std::string name = toLower(path);
  for (char& c : name) {
    // Done before the prefixes are stripped, so that ".\Skin\A.png" also becomes "skin/a.png".
    if (c == '\\') c = '/';
  }
  while (name.starts_with("./")) name.erase(0, 2);
  while (name.starts_with('/')) name.erase(0, 1);
  return name;
}

PackageResult SkinPackage::openMemory(const void* data, size_t size) {
  close();
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the bytes, which stay the caller's.
  zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
  if (!source) {
    zip_error_fini(&error);
    return PackageResult::notAnArchive;
  }
  archive_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  zip_error_fini(&error);
  if (!archive_) {
    // A successful open hands the source to the archive; after a failed one it is still ours to
    // free.
    zip_source_free(source);
    return PackageResult::notAnArchive;
  }
  return index();
}

PackageResult SkinPackage::openFile(const std::string& path) {
  // Closes first, because an archive opened from a file still reads from fileBytes_, which is
  // replaced below.
  close();
  std::ifstream in(path, std::ios::binary);
  if (!in) return PackageResult::notFound;
  fileBytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return openMemory(fileBytes_.data(), fileBytes_.size());
}

PackageResult SkinPackage::index() {
  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  if (count < 0) {
    close();
    return PackageResult::notAnArchive;
  }
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    if (!name) continue;
    names_.emplace_back(name);
    // emplace keeps the first of several entries whose names normalise alike: with "A.png" and
    // "a.png", entries lists both, but read finds the earlier one.
    index_.emplace(normalise(name), static_cast<uint64_t>(i));
  }
  return PackageResult::ok;
}

bool SkinPackage::contains(std::string_view path) const {
  std::lock_guard lock(mutex_);
  return index_.count(normalise(path)) != 0;
}

PackageResult SkinPackage::read(std::string_view path, std::string& content) const {
  // Cleared up front, so content is empty after a failure and never holds an earlier file.
  content.clear();
  std::lock_guard lock(mutex_);
  if (!archive_) return PackageResult::notFound;
  const auto found = index_.find(normalise(path));
  if (found == index_.end()) return PackageResult::notFound;
  zip_stat_t stat;
  zip_stat_init(&stat);
  // The size must be known, as the buffer is sized from it and the read is checked against it.
  if (zip_stat_index(archive_, found->second, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
    return PackageResult::entryDamaged;
  }
  // A damaged archive may claim any size; never trust it beyond a sane limit.
  constexpr zip_uint64_t kLimit = 256u << 20;
  if (stat.size > kLimit) return PackageResult::entryDamaged;
  zip_file_t* file = zip_fopen_index(archive_, found->second, 0);
  if (!file) return PackageResult::entryDamaged;
  content.resize(stat.size);
  zip_uint64_t done = 0;
  while (done < stat.size) {
    const zip_int64_t got = zip_fread(file, content.data() + done, stat.size - done);
    // One call may return less than asked for, so the loop goes on; an error or an early end stops
    // it, and the comparison with stat.size below catches both.
    if (got <= 0) break;
    done += static_cast<zip_uint64_t>(got);
  }
  // zip_fclose reports a CRC mismatch of a fully read entry.
  const int closed = zip_fclose(file);
  if (done != stat.size || closed != 0) {
    content.clear();
    return PackageResult::entryDamaged;
  }
  return PackageResult::ok;
}

std::vector<std::string> SkinPackage::entries() const {
  std::lock_guard lock(mutex_);
  return names_;
}

} // namespace zk::kit
