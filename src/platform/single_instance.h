// One installer per user session: the first start takes a lock file named
// after the main window class and answers on a Unix socket beside it; a later
// start finds the lock taken, asks the first through the socket to present
// its window, and ends.
//
// The lock is held with flock, so a crashed first instance releases it by
// dying; the socket file it leaves behind is replaced by the next first
// instance, which holds the lock and therefore knows that nobody listens there.
//
// Threads: construct, acquire, requestPresent and destroy on one thread.
// The present handler runs on the instance's own serving thread; it should
// hand the work to the thread that owns the window and return.
#pragma once

#include <functional>
#include <string>
#include <thread>

#include "platform/mutex.h"
#include "platform/unique_fd.h"

namespace zk::platform {

class SingleInstance {
public:
  // The main window class; the lock and socket files are named after it.
  static constexpr const char* kWindowClass = "ZENDRIK_UI_Frame";

  // $XDG_RUNTIME_DIR (private to the user), else the temporary folder;
  // ends in "/". Empty when neither exists.
  static std::string defaultFolder();

  // folder holds the lock and socket files (tests pass a folder of their own).
  explicit SingleInstance(std::string folder = defaultFolder());
  // Stops the serving thread, removes the socket file and releases the lock.
  ~SingleInstance();

  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True for the first instance, which then serves present requests. False
  // when another instance holds the lock. When the lock file cannot be
  // opened or locked for another reason the answer is true: the installer
  // then runs unguarded (and unreachable) rather than not at all.
  bool acquire();

  // True when this (first) instance listens for present requests; false when
  // the socket could not be set up, which only costs the requests.
  bool serving() const { return listenFd_.valid(); }

  // Asks the first instance to present its window. True when it confirmed
  // that its handler ran. Retries for a moment while the first instance is
  // still setting up its socket.
  bool requestPresent();

  // The handler a present request calls, on the serving thread. May be set
  // or replaced at any time.
  void setOnPresent(std::function<void()> onPresent);

  std::string lockPath() const { return folder_ + kWindowClass + ".lock"; }
  std::string socketPath() const { return folder_ + kWindowClass + ".socket"; }

private:
  void listen();
  void serve();
  void answer(int connection);
  void callOnPresent();

  std::string folder_;
  UniqueFd lockFd_;
  UniqueFd listenFd_;
  UniqueFd stopPipe_[2]; // written once by the destructor to wake serve()
  std::thread server_;

  Mutex handlerMutex_;
  std::function<void()> onPresent_ ZK_GUARDED_BY(handlerMutex_);
};

} // namespace zk::platform
