/*
 * Launches the zk-services program on a loopback port, steers it with HTTP control requests sent
 * through libcurl, and learns what it received from its record file. Each record is one line of
 * tab-separated, escaped fields: method, target, body, headers, then names and values in turn. The
 * file is read afresh on every query, so waitFor() sees new requests simply by asking records()
 * again.
 */
#include "services_process.h"

#include <chrono>
#include <cstdlib>
#include <curl/curl.h>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/test_files.h"

namespace zk::test {

namespace {

// A backslash followed by t, n or r becomes a tab, newline or carriage return; before any other
// character it is dropped, so a doubled backslash gives one. A lone backslash at the end is kept.
std::string unescapeField(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      out += field[i];
      continue;
    }
    const char next = field[++i];
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

// Splits before unescaping, so an escaped tab inside a value does not count as a separator. Empty
// fields are kept: an empty line gives one empty field, and two tabs in a row have an empty field
// between them.
std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    fields.push_back(unescapeField(std::string_view(line).substr(start, tab == std::string::npos ? tab : tab - start)));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

// Must report every byte as taken, since libcurl aborts a transfer whose callback returns less.
// Without a callback the reply would go to standard output.
size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

// One control request; throws unless the server answers 200.
void control(const std::string& url, const std::string* body) {
  CURL* handle = curl_easy_init();
  if (handle == nullptr) throw std::runtime_error("curl_easy_init failed");
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  // Keeps a proxy named in the environment out of the way of these loopback requests.
  curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, discard);
  // Large bodies go at once, without waiting for "100 Continue", and as
  // text (the server limits form data to 8 KiB).
  curl_slist* headers = curl_slist_append(nullptr, "Expect:");
  headers = curl_slist_append(headers, "Content-Type: text/plain");
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  if (body != nullptr) {
    // The explicit size lets a body contain null bytes. CURLOPT_POSTFIELDS makes the request a
    // POST and does not copy the data, so body must live until curl_easy_perform returns; without
    // a body the request is a GET.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body->data());
  }
  const CURLcode code = curl_easy_perform(handle);
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(handle);
  // The list has to outlive the transfer. Both it and the handle are freed before the throw below,
  // so a refused request leaks neither.
  curl_slist_free_all(headers);
  if (code != CURLE_OK || status != 200) throw std::runtime_error("control request refused: " + url);
}

} // namespace

std::string RecordedRequest::parameter(std::string_view name) const {
  for (const auto& [fieldName, value] : fields) {
    if (fieldName == name) return value;
  }
  return {};
}

std::vector<std::string> RecordedRequest::values(std::string_view name) const {
  std::vector<std::string> found;
  for (const auto& [fieldName, value] : fields) {
    if (fieldName == name) found.push_back(value);
  }
  return found;
}

ServicesProcess::ServicesProcess(const TempDir& folder, std::vector<std::string> extraArguments)
    : recordPath_(folder.file("services-record.txt")) {
  std::string failure = "zk-services did not come up";
  // Any failed attempt leads to another on a new port, up to five. If none succeeds, the exception
  // carries the output read after the last one.
  for (int attempt = 0; attempt < 5 && !process_; ++attempt) {
    port_ = freeLoopbackPort();
    std::vector<std::string> argv = {ZK_SERVICES_PATH, "--port",    std::to_string(port_),
                                     "--record",       recordPath_, "--exit-with-parent"};
    argv.insert(argv.end(), extraArguments.begin(), extraArguments.end());
    auto process = std::make_unique<ChildProcess>(argv, folder.file("services-output.txt"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Ends when the program exits, the port accepts or 20 seconds have passed. The test after the
    // loop finds out which; it asks running() too, because an accepting port may belong to another
    // process once our child has exited.
    while (process->running() && !loopbackPortAccepts(port_) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (process->running() && loopbackPortAccepts(port_)) {
      process_ = std::move(process);
    } else {
      failure = readFile(folder.file("services-output.txt"));
    }
  }
  if (!process_) throw std::runtime_error(failure);
}

ServicesProcess::~ServicesProcess() = default;

std::string ServicesProcess::url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

// path and mode enter the query without percent-encoding, so they must not contain "&", "#" or
// spaces. The default for times is sent as "times=-1".
void ServicesProcess::fail(std::string_view path, std::string_view mode, int times) const {
  control(url("/_control/fail?path=") + std::string(path) + "&mode=" + std::string(mode) +
              "&times=" + std::to_string(times),
          nullptr);
}

// An empty body is still sent as a POST, because the pointer is not null.
void ServicesProcess::reply(std::string_view path, const std::string& body) const {
  control(url("/_control/reply?path=") + std::string(path), &body);
}

void ServicesProcess::reset() const { control(url("/_control/reset"), nullptr); }

std::vector<RecordedRequest> ServicesProcess::records() const {
  std::vector<RecordedRequest> requests;
  std::istringstream lines(readFile(recordPath_));
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> fields = splitTabs(line);
    // Needs at least method, target and body; an empty line, which splits into one field, is
    // skipped here.
    if (fields.size() < 3) continue;
    RecordedRequest request{fields[0], fields[1], fields[2], fields.size() > 3 ? fields[3] : std::string(), {}};
    // Pairs start at index 4, after the headers. With seven fields, 4 and 5 form a pair and the
    // name at 6, having no value, is dropped.
    for (size_t i = 4; i + 1 < fields.size(); i += 2) request.fields.emplace_back(fields[i], fields[i + 1]);
    requests.push_back(std::move(request));
  }
  return requests;
}

std::vector<RecordedRequest> ServicesProcess::requestsTo(std::string_view path) const {
  std::vector<RecordedRequest> matching;
  for (auto& request : records()) {
    // Compares without the query, so "/csv" also matches a request for "/csv?a=1". Moving is fine,
    // as the vector from records() is a temporary of this call.
    if (request.path() == path) matching.push_back(std::move(request));
  }
  return matching;
}

// The condition is tested before the deadline, so it runs at least once, and once more after the
// last sleep. It gets the whole record each time, including requests from before the call.
bool ServicesProcess::waitFor(const std::function<bool(const std::vector<RecordedRequest>&)>& condition) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition(records())) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Only programs started after this call inherit the values. setenv copies its arguments, so the
// temporary strings from url() may go at once. Existing values are overwritten, and the destructor
// does not put them back.
void ServicesProcess::useForSettings(const std::string& registryFolder) const {
  ::setenv("ZK_WEBLOG_URL", url().c_str(), 1);
  ::setenv("ZK_SERVICE_ADDRESS_URL", url("/downloads/service/softwarelog.txt").c_str(), 1);
  ::setenv("ZK_GEOLOCATION_URL", url("/csv").c_str(), 1);
  ::setenv("ZK_ANALYTICS_URL", url("/collect").c_str(), 1);
  ::setenv("ZK_ANALYTICS_TID", "UA-12345-6", 1);
  ::setenv("ZK_SITE_DOMAINS", "first.zendrik.example,second.zendrik.example,third.zendrik.example", 1);
  ::setenv("ZK_REGISTRY_DIR", registryFolder.c_str(), 1);
  // Loopback never goes through a proxy the environment may name.
  ::setenv("no_proxy", "127.0.0.1,localhost", 1);
  ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
}

// Takes a port from freeLoopbackPort() and starts nothing on it.
std::string unreachableUrl(std::string_view path) {
  return "http://127.0.0.1:" + std::to_string(freeLoopbackPort()) + std::string(path);
}

} // namespace zk::test
