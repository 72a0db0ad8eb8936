#include "kit_fixtures.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <stdexcept>
#include <unistd.h>
#include <utility>
#include <zip.h>

#include "kit/embedded_package.h"

namespace zk::kittest {

void writeZip(const std::string& path, const std::map<std::string, std::string>& files) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("cannot create " + path);
  for (const auto& [name, content] : files) {
    // libzip reads the buffer at close time: keep a copy alive until then.
    void* copy = std::malloc(std::max<size_t>(content.size(), 1));
    std::memcpy(copy, content.data(), content.size());
    // The final 1 hands the copy to libzip, which frees it, so there is no free here.
    zip_source_t* source = zip_source_buffer(archive, copy, content.size(), 1);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) throw std::runtime_error("cannot add " + name);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
  }
  // The archive is compressed and written only now, so a full disk, for example, shows up here.
  if (zip_close(archive) != 0) throw std::runtime_error("cannot write " + path);
}

// path_ is computed from dir_, which must therefore stay declared before it.
PackageOf::PackageOf(const std::map<std::string, std::string>& files) : path_(dir_.file("skin.zip")) {
  writeZip(path_, files);
  if (package_.openFile(path_) != kit::PackageResult::ok) throw std::runtime_error("cannot open " + path_);
}

static std::filesystem::path programFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

std::string toolPath(const std::string& name) { return (programFolder().parent_path() / "tools" / name).string(); }

std::string artefactFolder() {
  const auto folder = programFolder() / "kit_artefacts";
  std::filesystem::create_directories(folder);
  return folder.string() + "/";
}

uint32_t pixelAt(cairo_surface_t* surface, int x, int y) {
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // The stride counts bytes, so the row offset is added before the cast to 32-bit pixels.
  return reinterpret_cast<const uint32_t*>(data + y * stride)[x];
}

int differingPixels(cairo_surface_t* a, cairo_surface_t* b, const kit::Rect& rect) {
  int count = 0;
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) count += pixelAt(a, x, y) != pixelAt(b, x, y);
  }
  return count;
}

int distinctColours(cairo_surface_t* surface, const kit::Rect& rect) {
  std::set<uint32_t> colours;
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) colours.insert(pixelAt(surface, x, y));
  }
  return static_cast<int>(colours.size());
}

std::unique_ptr<kit::GtkHost> gtkHostOnNewDisplay(std::unique_ptr<test::XvfbDisplay>& display) {
  // GTK keeps the first display it opens and ends the process once that
  // display closes, so a second GTK test in this process would end it.
  static bool opened = false;
  if (std::exchange(opened, true)) {
    ADD_FAILURE() << "each GTK test needs a process of its own (ctest runs them so; "
                     "by hand: --gtest_filter with one test)";
    return nullptr;
  }
  display = std::make_unique<test::XvfbDisplay>();
  ::setenv("DISPLAY", display->name().c_str(), 1);
  ::setenv("NO_AT_BRIDGE", "1", 1);
  ::setenv("GSETTINGS_BACKEND", "memory", 1);
  std::unique_ptr<kit::GtkHost> host = kit::GtkHost::create();
  if (host) host->setPackage(&kit::embeddedSkinPackage());
  return host;
}

} // namespace zk::kittest
