/*
 * Builds the form text of an event hit and judges the answer to it. The tail made by
 * customDimensionTail is parsed back into fields by eventBody, so the size limit can cut its
 * values like those of the fixed fields.
 */
#include "report/analytics_hit.h"

#include <easylogging++.h>

#include "platform/settings.h"
#include "report/form_limit.h"
#include "report/query_text.h"

namespace zk::report {

std::optional<std::string> eventBody(const EventHit& hit) {
  std::vector<FormField> fields = {{"v", "1"},        {"tid", hit.trackingId},     {"cid", hit.clientId},
                                   {"t", "event"},    {"ec", hit.category},        {"ea", hit.action},
                                   {"el", hit.label}, {"an", hit.applicationName}, {"av", hit.applicationVersion}};
  for (FormField& field : parseFormText(hit.tail)) fields.push_back(std::move(field));
  std::vector<FieldCut> cuts;
  std::optional<std::string> body = formTextWithin(std::move(fields), kCollectorBodyLimit, cuts);
  // Cuts are logged even when no body comes back, because formTextWithin may have shortened values
  // before it gave up.
  for (const FieldCut& cut : cuts) {
    LOG(INFO) << " [Analytics]: hit body over " << kCollectorBodyLimit << " bytes, field \"" << cut.name
              << "\" cut from " << cut.bytesBefore << " to " << cut.bytesAfter << " bytes";
  }
  if (!body)
    LOG(INFO) << " [Analytics]: hit not sent, its field names alone exceed " << kCollectorBodyLimit << " bytes";
  return body;
}

std::string customDimensionTail(std::string_view installerVersion, int siteId, std::string_view productName,
                                const std::vector<std::string>& siteDomains) {
  std::vector<FormField> fields = {{"cd1", std::string(installerVersion)}, {"cd2", "-1"}};
  const int index = siteId == 101 ? 0 : siteId == 106 ? 1 : siteId == 102 ? 2 : -1;
  // The list may be shorter than the index asks for: id 102 with two domains gives index 2, so cd3
  // is left out.
  if (index >= 0 && static_cast<size_t>(index) < siteDomains.size()) fields.push_back({"cd3", siteDomains[index]});
  fields.push_back({"cd4", std::string(productName)});
  return "&" + formText(fields);
}

std::vector<std::string> siteDomains() {
  const std::string text = platform::setting("ZK_SITE_DOMAINS");
  std::vector<std::string> domains;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    // Empty entries are kept so that positions stay put for customDimensionTail: "a,,b" gives "a",
    // "" and "b". A text without a comma becomes the single entry.
    domains.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return domains;
}

int eventResult(int channelCode, long status, std::string_view body) {
  if (channelCode != 0 || status != 200 || body.empty()) return -1;
  // substr stops at the end of the body, so an answer of one or two bytes gives -3 and no
  // exception.
  return body.substr(0, 3) == "GIF" ? 0 : -3;
}

} // namespace zk::report
