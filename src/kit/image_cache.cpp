/*
 * Finds images by normalised name and optional mask colour: unmasked requests try the added
 * surfaces first, then all use the decoded ones and last the package. A failed load is stored as
 * null, so it is not tried again. Callers of get() borrow the pointer; the cache keeps the
 * reference.
 */
#include "kit/image_cache.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "kit/skin_package.h"

namespace zk::kit {

ImageCache::ImageCache(const SkinPackage* package) : package_(package) {}

std::string ImageCache::key(std::string_view name, std::optional<uint32_t> mask) {
  std::string k = SkinPackage::normalise(name);
  // The top byte is dropped, so 0xFF00FF and 0xFFFF00FF share the suffix "|mask=16711935".
  if (mask) k += "|mask=" + std::to_string(*mask & 0xFFFFFFu);
  return k;
}

SurfacePtr ImageCache::decode(std::string_view bytes, std::optional<uint32_t> mask) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GError* error = nullptr;
  const bool written =
      gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), &error) &&
      gdk_pixbuf_loader_close(loader, &error);
  if (error) g_error_free(error);
  // The loader owns the pixbuf, so it must live until the pixels are copied.
  GdkPixbuf* pixbuf = written ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (!pixbuf) {
    // A loader has to be closed before its last reference goes, even after a failed write.
    if (!written) gdk_pixbuf_loader_close(loader, nullptr);
    g_object_unref(loader);
    return nullptr;
  }
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  cairo_surface_flush(surface.get());
  unsigned char* out = cairo_image_surface_get_data(surface.get());
  const int outStride = cairo_image_surface_get_stride(surface.get());
  const uint32_t maskRgb = mask ? (*mask & 0xFFFFFFu) : 0;
  for (int y = 0; y < height; ++y) {
    const guchar* p = pixels + y * stride;
    auto* q = reinterpret_cast<uint32_t*>(out + y * outStride);
    for (int x = 0; x < width; ++x, p += channels) {
      uint32_t r = p[0], g = p[1], b = p[2];
      uint32_t a = channels == 4 ? p[3] : 255;
      // Compared before premultiplying, while the colour is still as stored. A match gets alpha 0,
      // which also turns its colour to 0 below.
      if (mask && ((r << 16) | (g << 8) | b) == maskRgb) a = 0;
      // Cairo wants premultiplied alpha.
      r = r * a / 255;
      // Division rounds down: 200 at alpha 128 becomes 100.
      g = g * a / 255;
      b = b * a / 255;
      q[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  // Tells cairo that the pixels were written directly, behind its back.
  cairo_surface_mark_dirty(surface.get());
  g_object_unref(loader);
  return surface;
}

cairo_surface_t* ImageCache::get(std::string_view name, std::optional<uint32_t> mask) {
  if (name.empty()) return nullptr;
  if (!mask) {
    const auto added = added_.find(SkinPackage::normalise(name));
    if (added != added_.end()) return added->second.get();
  }
  const std::string k = key(name, mask);
  const auto loaded = loaded_.find(k);
  if (loaded != loaded_.end()) return loaded->second.get();
  SurfacePtr surface;
  std::string bytes;
  if (package_ && package_->read(name, bytes) == PackageResult::ok) surface = decode(bytes, mask);
  return loaded_.emplace(k, std::move(surface)).first->second.get();
}

void ImageCache::add(std::string_view name, cairo_surface_t* surface) {
  // Replacing an entry drops the reference to the old surface, so a pointer borrowed earlier may
  // no longer be valid.
  added_[SkinPackage::normalise(name)] = retainSurface(surface);
}

// Later unmasked requests fall back to the package image of that name, if there is one.
bool ImageCache::remove(std::string_view name) { return added_.erase(SkinPackage::normalise(name)) != 0; }

// May read and decode the image, which then stays in the cache.
bool ImageCache::has(std::string_view name) { return get(name) != nullptr; }

} // namespace zk::kit
