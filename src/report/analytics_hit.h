// The pieces of one analytics event hit (Measurement Protocol v1): the body,
// the custom-dimension tail, and how the collector's answer is judged.
// Values go into the body unchanged, without percent-encoding.
#pragma once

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
  std::string tail;
};

// "v=1&tid=" tid "&cid=" cid "&t=event&ec=" category "&ea=" action "&el="
// label "&an=" name "&av=" version, then the tail.
std::string eventBody(const EventHit& hit);

// "&cd1=" version "&cd2=-1&", then "cd3=" domain "&" for the site ids 101,
// 106 and 102 (first, second, third domain; nothing for other ids or a
// missing domain), then "cd4=" productName.
std::string customDimensionTail(std::string_view installerVersion, int siteId, std::string_view productName,
                                const std::vector<std::string>& siteDomains);

// The setting ZK_SITE_DOMAINS split at its commas.
std::vector<std::string> siteDomains();

// 0 for a 200 answer whose body starts with "GIF"; -1 when the channel
// failed (channelCode != 0), the status is not 200 or the body is empty;
// -3 for any other body.
int eventResult(int channelCode, long status, std::string_view body);

} // namespace zk::report
