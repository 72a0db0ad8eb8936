#include "report/analytics_hit.h"

#include "platform/settings.h"

namespace zk::report {

std::string eventBody(const EventHit& hit) {
  std::string body = "v=1&tid=" + hit.trackingId;
  body += "&cid=" + hit.clientId;
  body += "&t=event&ec=" + hit.category;
  body += "&ea=" + hit.action;
  body += "&el=" + hit.label;
  body += "&an=" + hit.applicationName;
  body += "&av=" + hit.applicationVersion;
  body += hit.tail;
  return body;
}

std::string customDimensionTail(std::string_view installerVersion, int siteId, std::string_view productName,
                                const std::vector<std::string>& siteDomains) {
  std::string tail = "&cd1=";
  tail += installerVersion;
  tail += "&cd2=-1&";
  const int index = siteId == 101 ? 0 : siteId == 106 ? 1 : siteId == 102 ? 2 : -1;
  if (index >= 0 && static_cast<size_t>(index) < siteDomains.size()) tail += "cd3=" + siteDomains[index] + "&";
  tail += "cd4=";
  tail += productName;
  return tail;
}

std::vector<std::string> siteDomains() {
  const std::string text = platform::setting("ZK_SITE_DOMAINS");
  std::vector<std::string> domains;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    domains.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return domains;
}

int eventResult(int channelCode, long status, std::string_view body) {
  if (channelCode != 0 || status != 200 || body.empty()) return -1;
  return body.substr(0, 3) == "GIF" ? 0 : -3;
}

} // namespace zk::report
