// The path and progress rules of the main window, apart from the window so
// that they can be checked on their own.
#pragma once

#include <cstdint>
#include <string>

namespace zk::installer {

// The install folder the user means: the folder field's text, and the
// product's subfolder below it unless the text already names it anywhere
// (an empty subfolder counts as named).
std::string effectiveInstallDir(const std::string& fieldText, const std::string& installSubfolder);

// Whether the installer can hand the folder on: it must be absolute (a
// relative one would be taken from whatever folder the installer was started
// in, and the product's start runs in another) and hold no double quote (the
// setup program's command line and the product's start quote the folder).
bool isUsableInstallFolder(const std::string& folder);

// A folder chosen in the folder dialog becomes the field's text: a folder
// that does not name "Zendrik" anywhere gets "Zendrik" below it.
std::string browsedInstallPath(const std::string& chosen);

// The progress bar's share of a download: 10 % at the start, 90 % when
// complete; 0 when nothing sensible can be shown (no total).
float downloadPercent(int64_t done, int64_t total);

// printf-style texts of the language files with one argument.
std::string formatWithDouble(const std::string& pattern, double value);
std::string formatWithText(const std::string& pattern, const std::string& value);

} // namespace zk::installer
