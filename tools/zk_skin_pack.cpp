// zk-skin-pack FOLDER ARCHIVE: packs every file and folder below FOLDER into
// a ZIP archive with deflate compression, in name order, with a fixed time
// stamp so that the same folder always gives the same bytes. Build-time
// tool of the skin package; exit 0 on success, 1 on failure.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include <zip.h>

namespace fs = std::filesystem;

namespace {

// 2020-01-01 00:00 UTC: entries carry no build time.
constexpr time_t kFixedTime = 1577836800;

int fail(const std::string& message) {
  std::fprintf(stderr, "zk-skin-pack: %s\n", message.c_str());
  return 1;
}

// An archive with no entries: libzip writes nothing for one, so the end
// record is written by hand.
bool writeEmptyArchive(const std::string& path) {
  const unsigned char end[22] = {0x50, 0x4b, 0x05, 0x06};
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(end, 1, sizeof end, file) == sizeof end;
  return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) return fail("usage: zk-skin-pack FOLDER ARCHIVE");
  const fs::path folder = argv[1];
  const std::string archivePath = argv[2];
  std::error_code error;
  if (!fs::is_directory(folder, error)) return fail("no folder " + folder.string());

  std::vector<fs::path> entries;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    entries.push_back(fs::relative(it->path(), folder));
  }
  if (error) return fail("cannot read " + folder.string() + ": " + error.message());
  std::sort(entries.begin(), entries.end());

  const std::string temporary = archivePath + ".tmp";
  fs::remove(temporary, error);
  if (entries.empty()) {
    if (!writeEmptyArchive(temporary)) return fail("cannot write " + temporary);
  } else {
    int code = 0;
    zip_t* archive = zip_open(temporary.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) return fail("cannot create " + temporary);
    for (const fs::path& entry : entries) {
      const fs::path source = folder / entry;
      const std::string name = entry.generic_string();
      zip_int64_t index = -1;
      if (fs::is_directory(source)) {
        index = zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8);
      } else {
        zip_source_t* data = zip_source_file(archive, source.c_str(), 0, -1);
        if (data) index = zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (data && index < 0) zip_source_free(data);
        if (index >= 0) zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
      }
      if (index < 0) {
        const std::string reason = zip_strerror(archive);
        zip_discard(archive);
        return fail("cannot add " + name + ": " + reason);
      }
      zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), kFixedTime, 0);
    }
    if (zip_close(archive) != 0) {
      const std::string reason = zip_strerror(archive);
      zip_discard(archive);
      return fail("cannot write " + temporary + ": " + reason);
    }
  }
  fs::rename(temporary, archivePath, error);
  if (error) return fail("cannot rename to " + archivePath + ": " + error.message());
  return 0;
}
