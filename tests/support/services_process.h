// The stand-in services (tools/zk-services) for one test: started on a free
// 127.0.0.1 port with a record file in the test's folder, stopped by its PID
// when the object goes.
//
// Threads: one owner thread; records() may be called from any thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace zk::test {

struct RecordedRequest {
  std::string method;
  std::string target; // path with query, as received
  std::string body;
  std::string headers; // "Name: value\n"... (with recordHeaders)
  // The form fields (a GET's query, a form POST's body) in order, as the
  // service decoded them.
  std::vector<std::pair<std::string, std::string>> fields;

  std::string path() const { return target.substr(0, target.find('?')); }
  // The value of the first field of that name; empty when there is none.
  std::string parameter(std::string_view name) const;
  // The values of every field of that name, in order.
  std::vector<std::string> values(std::string_view name) const;
};

class ServicesProcess {
public:
  // extraArguments go to zk-services as they are. Throws std::runtime_error
  // when it does not come up.
  explicit ServicesProcess(const TempDir& folder, std::vector<std::string> extraArguments = {});
  ~ServicesProcess();

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" + path.
  std::string url(std::string_view path = "") const;

  // Control requests (see tools/zk_services.cpp); throw when refused.
  void fail(std::string_view path, std::string_view mode, int times = -1) const;
  void reply(std::string_view path, const std::string& body) const;
  // Clears faults, replies and the service's users (not the record).
  void reset() const;

  std::vector<RecordedRequest> records() const;
  std::vector<RecordedRequest> requestsTo(std::string_view path) const;
  // Polls records() until condition holds; false after a generous limit.
  bool waitFor(const std::function<bool(const std::vector<RecordedRequest>&)>& condition) const;

  // Points every address setting at this server and ZK_REGISTRY_DIR at
  // registryFolder (environment of this process and of its children).
  void useForSettings(const std::string& registryFolder) const;

private:
  std::string recordPath_;
  int port_ = 0;
  std::unique_ptr<ChildProcess> process_;
};

// A URL on 127.0.0.1 where nothing listens.
std::string unreachableUrl(std::string_view path = "");

} // namespace zk::test
