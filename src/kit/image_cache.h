// Images by name, for painting: PNG (or BMP) files of the skin package,
// decoded once, and images the program registers itself (the slideshow adds
// its composed frames under names such as "FirstFrame" and "Merge").
//
// Names are compared like package paths ("\\" or "/", any letter case). A
// registered image hides a package file of the same name. An image asked
// with a mask colour is a separate entry in which every pixel of that RGB
// colour is transparent. A missing image is remembered as missing.
//
// Ownership: the cache owns its surfaces; get() hands out a borrowed pointer
// valid until the entry is replaced or removed, or the cache goes.
// Threads: main thread only.
#pragma once

#include <cairo.h>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "kit/cairo_handles.h"

namespace zk::kit {

class SkinPackage;

class ImageCache {
public:
  explicit ImageCache(const SkinPackage* package = nullptr);

  // The image of that name; null when it is neither registered nor a
  // decodable file of the package.
  cairo_surface_t* get(std::string_view name, std::optional<uint32_t> mask = std::nullopt);
  // Registers a copy of the reference (the caller keeps its own); replaces
  // an image of the same name.
  void add(std::string_view name, cairo_surface_t* surface);
  bool remove(std::string_view name);
  bool has(std::string_view name);

  // Decodes PNG or BMP bytes into a premultiplied ARGB32 surface; null when
  // they are not a picture. With mask, pixels of that RGB become transparent.
  static SurfacePtr decode(std::string_view bytes, std::optional<uint32_t> mask = std::nullopt);

private:
  static std::string key(std::string_view name, std::optional<uint32_t> mask);

  const SkinPackage* package_;
  std::map<std::string, SurfacePtr> added_;
  std::map<std::string, SurfacePtr> loaded_; // null value: not in the package
};

} // namespace zk::kit
