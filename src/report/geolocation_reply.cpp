/*
 * Cuts three fields out of the reply by the positions of its commas.
 */
#include "report/geolocation_reply.h"

#include <vector>

namespace zk::report {

std::optional<GeolocationFields> parseGeolocationReply(std::string_view reply) {
  std::vector<size_t> commas;
  for (size_t i = 0; i < reply.size(); ++i) {
    if (reply[i] == ',') commas.push_back(i);
  }
  if (commas.size() < 6) return std::nullopt;
  const auto between = [&](size_t first, size_t second) {
    // Both commas are left out: in "success,Spain," they stand at 7 and 13, so 5 characters from
    // position 8 are taken.
    return std::string(reply.substr(commas[first] + 1, commas[second] - commas[first] - 1));
  };
  return GeolocationFields{between(0, 1), between(4, 5), std::string(reply.substr(commas.back() + 1))};
}

} // namespace zk::report
