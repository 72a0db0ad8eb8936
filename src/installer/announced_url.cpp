/*
 * Finds the marker by plain text search without parsing the HTML, so the match is case-sensitive
 * and entities in the value stay undecoded.
 */
#include "installer/announced_url.h"

namespace zk::installer {

std::string announcedUrlIn(std::string_view page) {
  constexpr std::string_view kMarker = "data-dl-url='";
  const size_t marker = page.find(kMarker);
  if (marker == std::string_view::npos) return {};
  const std::string_view value = page.substr(marker + kMarker.size());
  return std::string(value.substr(0, value.find('\'')));
}

} // namespace zk::installer
