// Helpers of the kit tests: skin packages made from a few files, paths of
// the programs and the artefact folder, and pixel counts on rendered windows.
#pragma once

#include <cairo.h>
#include <map>
#include <memory>
#include <string>

#include "kit/geometry.h"
#include "kit/gtk_host.h"
#include "kit/skin_package.h"
#include "support/temp_dir.h"
#include "support/xvfb_display.h"

namespace zk::kittest {

// A ZIP archive (deflate) of name -> content, written to path.
void writeZip(const std::string& path, const std::map<std::string, std::string>& files);

// A package of the given files, kept in a temporary folder.
class PackageOf {
public:
  explicit PackageOf(const std::map<std::string, std::string>& files);
  const kit::SkinPackage& package() const { return package_; }
  const std::string& path() const { return path_; }

private:
  test::TempDir dir_;
  std::string path_;
  kit::SkinPackage package_;
};

// build/tools/<name> beside the test program's folder.
std::string toolPath(const std::string& name);
// build/tests/kit_artefacts/, made when missing: rendered windows and
// screenshots are kept there.
std::string artefactFolder();

// Pixels inside rect whose colour differs between a and b (same size).
int differingPixels(cairo_surface_t* a, cairo_surface_t* b, const kit::Rect& rect);
// Distinct colours inside rect (a blank area has one).
int distinctColours(cairo_surface_t* surface, const kit::Rect& rect);
// ARGB of one pixel (unpremultiplied is not needed for opaque windows).
uint32_t pixelAt(cairo_surface_t* surface, int x, int y);

// A GTK host on a new Xvfb display (kept in display), with the embedded
// package; null when GTK cannot open it. Each GTK test needs a process of
// its own: GTK keeps the first display it opens and ends the process when
// that display closes. A second call in one process fails the test and
// answers null.
std::unique_ptr<kit::GtkHost> gtkHostOnNewDisplay(std::unique_ptr<test::XvfbDisplay>& display);

} // namespace zk::kittest
