#include "net/proxy.h"

#include <cctype>
#include <cstdlib>

#include "platform/settings.h"

namespace zk::net {

namespace {

std::string processEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The lower-case variable, else the upper-case one; empty when neither has
// a value.
std::string eitherCase(const EnvironmentLookup& environment, const std::string& lowerName) {
  std::string value = environment(lowerName.c_str());
  if (value.empty()) value = environment(upper(lowerName).c_str());
  return value;
}

} // namespace

ProxyChoice chooseProxy(std::string_view url, const EnvironmentLookup& environment) {
  const EnvironmentLookup& lookup = environment ? environment : EnvironmentLookup(processEnvironment);
  ProxyChoice choice;
  const size_t separator = url.find("://");
  if (separator != std::string_view::npos && separator > 0) {
    choice.proxy = eitherCase(lookup, lower(std::string(url.substr(0, separator))) + "_proxy");
  }
  if (choice.proxy.empty()) choice.proxy = eitherCase(lookup, "all_proxy");
  choice.noProxy = eitherCase(lookup, "no_proxy");
  return choice;
}

namespace {

// The host of url, lower case, without brackets, user or port.
std::string hostOf(std::string_view url) {
  const size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) return {};
  std::string_view rest = url.substr(schemeEnd + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  if (!rest.empty() && rest.front() == '[') return lower(std::string(rest.substr(1, rest.find(']') - 1)));
  return lower(std::string(rest.substr(0, rest.find(':'))));
}

bool listedIn(const std::string& host, const std::string& list) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find_first_of(", ", start);
    if (end == std::string::npos) end = list.size();
    std::string entry = lower(list.substr(start, end - start));
    start = end + 1;
    if (entry.empty()) continue;
    if (entry == "*") return true;
    if (entry.front() == '.') entry.erase(0, 1);
    if (host == entry) return true;
    if (host.size() > entry.size() && host.ends_with(entry) && host[host.size() - entry.size() - 1] == '.') {
      return true;
    }
  }
  return false;
}

} // namespace

std::string proxyInUse(std::string_view url, const EnvironmentLookup& environment) {
  const ProxyChoice choice = chooseProxy(url, environment);
  if (choice.proxy.empty() || listedIn(hostOf(url), choice.noProxy)) return {};
  return choice.proxy;
}

std::string proxyForDisplay(std::string_view proxy) {
  const size_t schemeEnd = proxy.find("://");
  const size_t hostStart = schemeEnd == std::string_view::npos ? 0 : schemeEnd + 3;
  const size_t hostEnd = proxy.find('/', hostStart);
  const size_t at = proxy.substr(0, hostEnd).rfind('@');
  if (at == std::string_view::npos || at < hostStart) return std::string(proxy);
  return std::string(proxy.substr(0, hostStart)) + std::string(proxy.substr(at + 1));
}

CURLcode applyProxy(Easy& easy, std::string_view url) {
  const ProxyChoice choice = chooseProxy(url);
  const std::string bundle = platform::caBundle();
  // A handle is used for more than one address: a part this address does
  // not need goes back to libcurl's default instead of staying from before.
  auto textOrDefault = [](const std::string& text) { return text.empty() ? nullptr : text.c_str(); };
  CURLcode code = easy.set(CURLOPT_PROXY, textOrDefault(choice.proxy));
  // The bundle is one setting for the whole run, never reset: libcurl's
  // default is the system's store, which a reset would not bring back.
  if (code == CURLE_OK && !bundle.empty()) code = easy.set(CURLOPT_PROXY_CAINFO, bundle.c_str());
  if (code == CURLE_OK) code = easy.set(CURLOPT_NOPROXY, textOrDefault(choice.noProxy));
  return code;
}

} // namespace zk::net
