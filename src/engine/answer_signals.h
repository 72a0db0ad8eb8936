// What the answers of a download's attempts tell its control thread about
// the file and its address, besides their bytes: an answer that announced
// another size of the whole file than the plan's, one that carried another
// version of the file (a 200 to If-Range), and a redirect target that
// refused a request (401, 403, 404, 410: a signed address that expired).
// The control thread acts on them (plan_review.h); only the first of each
// kind since the last take counts.
//
// Threads: report from any thread (the transfers' callbacks, the workers);
// take from the control thread. Guarded by a lock of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/mutex.h"

namespace zk::engine {

class AnswerSignals {
public:
  struct Refusal {
    int status = 0;
    std::string address;
  };
  struct Seen {
    std::optional<int64_t> otherSize;
    std::optional<std::string> otherVersion;
    std::optional<Refusal> refusal;
  };

  void otherSize(int64_t total);
  void otherVersion(const std::string& validator);
  void refused(int status, const std::string& address);

  // Something was reported since the last take.
  bool any() const { return any_.load(); }
  // What was reported since the last take, which forgets it.
  Seen take();

  // The statuses with which an expired address refuses a request.
  static bool isRefusal(int status) { return status == 401 || status == 403 || status == 404 || status == 410; }

private:
  mutable zk::platform::Mutex lock_;
  Seen seen_ ZK_GUARDED_BY(lock_);
  std::atomic<bool> any_{false};
};

} // namespace zk::engine
