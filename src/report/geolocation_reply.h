// The geolocation service's reply: one line of comma-separated fields,
// status ("success"), country, country code, region code, region name, city,
// ..., and last the queried address.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zk::report {

struct GeolocationFields {
  std::string location; // between the first and the second comma
  std::string city;     // between the fifth and the sixth comma
  std::string outIp;    // after the last comma, unchanged
};

// The three fields; nothing when the reply has fewer than six commas (the
// fields would lie beyond it). The caller checks for "success" first.
std::optional<GeolocationFields> parseGeolocationReply(std::string_view reply);

} // namespace zk::report
