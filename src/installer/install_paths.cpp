#include "installer/install_paths.h"

#include <cstdio>
#include <vector>

namespace zk::installer {

std::string effectiveInstallDir(const std::string& fieldText, const std::string& installSubfolder) {
  if (fieldText.find(installSubfolder) != std::string::npos) return fieldText;
  std::string folder = fieldText;
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder + installSubfolder;
}

bool isUsableInstallFolder(const std::string& folder) {
  return !folder.empty() && folder.front() == '/' && folder.find('"') == std::string::npos;
}

std::string browsedInstallPath(const std::string& chosen) {
  if (chosen.find("Zendrik") != std::string::npos) return chosen;
  std::string path = chosen;
  if (path.empty() || path.back() != '/') path += '/';
  return path + "Zendrik";
}

float downloadPercent(int64_t done, int64_t total) {
  const float percent = static_cast<float>(done) / static_cast<float>(total) * 80.0f + 10.0f;
  // A total of 0 gives infinity or NaN; neither is a percent to show.
  if (!(percent >= 0.0f) || percent > 1e6f || static_cast<int>(percent) < 0) return 0.0f;
  return percent;
}

namespace {

// Only patterns with exactly one conversion of the expected kind are
// formatted; any other text (a translation that lost or added a placeholder)
// is shown as it stands rather than read as a format.
bool hasSingleConversion(const std::string& pattern, const char* accepted) {
  int conversions = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < pattern.size() && std::string_view("0123456789.-+ #").find(pattern[j]) != std::string_view::npos) ++j;
    if (j >= pattern.size() || std::string_view(accepted).find(pattern[j]) == std::string_view::npos) return false;
    ++conversions;
    i = j;
  }
  return conversions <= 1;
}

template <typename Arg> std::string format(const std::string& pattern, Arg value) {
  std::vector<char> buffer(pattern.size() + 64);
  for (;;) {
    const int n = std::snprintf(buffer.data(), buffer.size(), pattern.c_str(), value);
    if (n < 0) return pattern;
    if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
    buffer.resize(static_cast<size_t>(n) + 1);
  }
}

} // namespace

std::string formatWithDouble(const std::string& pattern, double value) {
  return hasSingleConversion(pattern, "fFeEgG") ? format(pattern, value) : pattern;
}

std::string formatWithText(const std::string& pattern, const std::string& value) {
  return hasSingleConversion(pattern, "s") ? format(pattern, value.c_str()) : pattern;
}

} // namespace zk::installer
