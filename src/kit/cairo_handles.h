// Owning handles for cairo and pango objects.
#pragma once

#include <cairo.h>
#include <memory>
#include <pango/pango.h>

namespace zk::kit {

struct SurfaceRelease {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextRelease {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct GObjectRelease {
  void operator()(void* o) const { g_object_unref(o); }
};
struct FontDescriptionRelease {
  void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};

using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using ContextPtr = std::unique_ptr<cairo_t, ContextRelease>;
using LayoutPtr = std::unique_ptr<PangoLayout, GObjectRelease>;
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionRelease>;

// A new reference to surface, owned by the handle.
inline SurfacePtr retainSurface(cairo_surface_t* surface) { return SurfacePtr(cairo_surface_reference(surface)); }

// Sets the cairo source colour from 0xAARRGGBB.
inline void setSourceArgb(cairo_t* cr, uint32_t argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        ((argb >> 24) & 0xFF) / 255.0);
}

} // namespace zk::kit
