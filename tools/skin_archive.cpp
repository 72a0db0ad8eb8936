/*
 * Builds a ZIP archive of a folder tree in memory. packFolder collects the paths relative to the
 * folder, sorts them, adds them to a libzip archive backed by a buffer source and closes it.
 * Closing fills the buffer, and readBuffer then copies it into the caller's string. Each failure
 * it reports leaves its reason in error.
 */
#include "skin_archive.h"

#include <algorithm>
#include <memory>
#include <vector>
#include <zip.h>

namespace fs = std::filesystem;

namespace zk::tools {

namespace {

// 2020-01-01 00:00 UTC: entries carry no build time.
constexpr time_t kFixedTime = 1577836800;

struct SourceFree {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};

// The bytes libzip wrote into the buffer source.
bool readBuffer(zip_source_t* buffer, std::string& bytes) {
  if (zip_source_open(buffer) != 0) return false;
  bytes.clear();
  char chunk[65536];
  zip_int64_t got = 0;
  while ((got = zip_source_read(buffer, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<size_t>(got));
  zip_source_close(buffer);
  return got == 0;
}

} // namespace

bool packFolder(const fs::path& folder, std::string& archive, std::string& error) {
  std::error_code failure;
  if (!fs::is_directory(folder, failure)) {
    error = "no folder " + folder.string();
    return false;
  }
  std::vector<fs::path> entries;
  for (auto it = fs::recursive_directory_iterator(folder, failure);
       !failure && it != fs::recursive_directory_iterator(); it.increment(failure)) {
    entries.push_back(fs::relative(it->path(), folder));
  }
  // A failed increment also ends the loop, so the list may be partial here and must not be packed.
  if (failure) {
    error = "cannot read " + folder.string() + ": " + failure.message();
    return false;
  }
  // Directory iteration has no defined order. Sorting fixes it and puts a folder before its
  // contents: "a" comes before "a/b".
  std::sort(entries.begin(), entries.end());
  if (entries.empty()) {
    // libzip writes nothing for an archive without entries: the end record
    // alone is the empty archive.
    archive.assign("PK\x05\x06", 4);
    // With the 4 signature bytes this makes the 22-byte end record, its counts, sizes and offset
    // all zero.
    archive.append(18, '\0');
    return true;
  }

  zip_error_t zipError;
  zip_error_init(&zipError);
  std::unique_ptr<zip_source_t, SourceFree> buffer(zip_source_buffer_create(nullptr, 0, 0, &zipError));
  zip_t* zip = buffer ? zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &zipError) : nullptr;
  if (!zip) {
    error = std::string("cannot make an archive: ") + zip_error_strerror(&zipError);
    zip_error_fini(&zipError);
    return false;
  }
  zip_error_fini(&zipError);
  // The buffer outlives the archive, which writes into it when closed.
  zip_source_keep(buffer.get());
  for (const fs::path& entry : entries) {
    const fs::path source = folder / entry;
    const std::string name = entry.generic_string();
    zip_int64_t index = -1;
    if (fs::is_directory(source)) {
      index = zip_dir_add(zip, name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      zip_source_t* data = zip_source_file(zip, source.c_str(), 0, -1);
      if (data) index = zip_file_add(zip, name.c_str(), data, ZIP_FL_ENC_UTF_8);
      // zip_file_add takes over the source only when it succeeds; after a failure it still belongs
      // to this code.
      if (data && index < 0) zip_source_free(data);
      if (index >= 0) zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
    }
    if (index < 0) {
      error = "cannot add " + name + ": " + zip_strerror(zip);
      zip_discard(zip);
      return false;
    }
    zip_file_set_mtime(zip, static_cast<zip_uint64_t>(index), kFixedTime, 0);
  }
  // libzip reads and compresses the added files only here, so a file that has become unreadable
  // since fails at this point. A failed close leaves the archive open, hence the discard.
  if (zip_close(zip) != 0) {
    error = std::string("cannot pack ") + folder.string() + ": " + zip_strerror(zip);
    zip_discard(zip);
    return false;
  }
  if (!readBuffer(buffer.get(), archive)) {
    error = "cannot read the packed archive back";
    return false;
  }
  return true;
}

} // namespace zk::tools
