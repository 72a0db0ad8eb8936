// The pieces of one analytics event hit (Measurement Protocol v1): the body,
// the custom-dimension tail, and how the collector's answer is judged.
// The body is a form text (query_text.h): names and order are fixed, every
// value is percent-encoded, and the collector decodes them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk::report {

struct EventHit {
  std::string trackingId;
  std::string clientId;
  std::string category;
  std::string action;
  std::string label;
  std::string applicationName;
  std::string applicationVersion;
  std::string tail; // form text, its values encoded (customDimensionTail)
};

// The most the collector takes in one hit body.
constexpr size_t kCollectorBodyLimit = 8192;

// "v=1&tid=" tid "&cid=" cid "&t=event&ec=" category "&ea=" action "&el="
// label "&an=" name "&av=" version, each value encoded, then the tail's
// fields (decoded and encoded again, so a raw text in a tail is sent encoded
// too). A body over kCollectorBodyLimit has its longest values cut at a
// character boundary until it fits; the diagnostic log gets one line per cut
// field. Nothing when it cannot fit (the tail's names alone are too long).
std::optional<std::string> eventBody(const EventHit& hit);

// "&cd1=" version "&cd2=-1&", then "cd3=" domain "&" for the site ids 101,
// 106 and 102 (first, second, third domain; nothing for other ids or a
// missing domain), then "cd4=" productName; the values encoded.
std::string customDimensionTail(std::string_view installerVersion, int siteId, std::string_view productName,
                                const std::vector<std::string>& siteDomains);

// The setting ZK_SITE_DOMAINS split at its commas.
std::vector<std::string> siteDomains();

// 0 for a 200 answer whose body starts with "GIF"; -1 when the channel
// failed (channelCode != 0), the status is not 200 or the body is empty;
// -3 for any other body.
int eventResult(int channelCode, long status, std::string_view body);

} // namespace zk::report
