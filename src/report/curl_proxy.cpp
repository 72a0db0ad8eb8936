#include "report/curl_proxy.h"

#include <cctype>
#include <cstdlib>

#include "platform/settings.h"

namespace zk::report {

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

CURLcode applyProxy(CURL* handle, std::string_view url) {
  const ProxyChoice choice = chooseProxy(url);
  const std::string bundle = platform::caBundle();
  // A handle is used for more than one address: a part this address does
  // not need goes back to libcurl's default instead of staying from before.
  auto textOrDefault = [](const std::string& text) { return text.empty() ? nullptr : text.c_str(); };
  CURLcode code = curl_easy_setopt(handle, CURLOPT_PROXY, textOrDefault(choice.proxy));
  // The bundle is one setting for the whole run, never reset: libcurl's
  // default is the system's store, which a reset would not bring back.
  if (code == CURLE_OK && !bundle.empty()) code = curl_easy_setopt(handle, CURLOPT_PROXY_CAINFO, bundle.c_str());
  if (code == CURLE_OK) code = curl_easy_setopt(handle, CURLOPT_NOPROXY, textOrDefault(choice.noProxy));
  return code;
}

} // namespace zk::report
