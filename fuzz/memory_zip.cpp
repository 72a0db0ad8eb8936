/*
 * Builds a ZIP archive in a growing libzip buffer, adds each map entry to it, closes it so that
 * the bytes are written, then copies them out of the same buffer.
 */
#include "memory_zip.h"

#include <cstdio>
#include <cstdlib>
#include <zip.h>

namespace zk::fuzz {

namespace {

[[noreturn]] void harnessFault(const char* what) {
  std::fprintf(stderr, "memoryZip: %s\n", what);
  std::abort();
}

} // namespace

std::string memoryZip(const std::map<std::string, std::string>& files) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!buffer) harnessFault("no buffer source");
  // The archive frees its source on close; keep it to read the bytes back.
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (!archive) harnessFault("cannot open the buffer as an archive");
  for (const auto& [name, content] : files) {
    // The content is read at close, while files is still alive.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    // A source that could not be made also gives -1, so one check covers both failures.
    const zip_int64_t index = source ? zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) harnessFault("cannot add a file");
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  // Until here libzip has only queued the entries; closing writes them into the buffer and drops
  // the archive's reference to it.
  if (zip_close(archive) != 0) harnessFault("cannot write the archive");

  std::string bytes;
  zip_stat_t stat;
  // The final size is known only after the close, and a source must be opened before it is read.
  if (zip_source_stat(buffer, &stat) != 0 || zip_source_open(buffer) != 0) harnessFault("cannot read the archive");
  bytes.resize(stat.size);
  if (zip_source_read(buffer, bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
    harnessFault("short read of the archive");
  zip_source_close(buffer);
  // Gives back the reference that zip_source_keep added.
  zip_source_free(buffer);
  zip_error_fini(&error);
  return bytes;
}

} // namespace zk::fuzz
