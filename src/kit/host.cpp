/*
 * Holds what both hosts share: how a failed layout ends, and a table from ids to windows it does
 * not own.
 */
#include "kit/host.h"

#include <cstdio>
#include <cstdlib>
#include <easylogging++.h>

namespace zk::kit {

Host::Host() : mainThread_(std::this_thread::get_id()) {}
Host::~Host() = default;

void Host::failLayout(const std::string& message) {
  LOG(INFO) << " [Window Layout]: " << message;
  std::fprintf(stderr, "zendrik: %s\n", message.c_str());
  std::fflush(stderr);
  if (layoutFailure_) {
    // With a handler set, failLayout returns to its caller instead of ending the process.
    layoutFailure_(message);
    return;
  }
  showErrorBox(message);
  el::Loggers::flushAll();
  std::exit(1);
}

int Host::registerWindow(WindowImplBase* window) {
  // Ids count up, so a late message for an unregistered window finds nullptr, not a newer window.
  const int id = nextWindowId_++;
  windows_[id] = window;
  return id;
}

void Host::unregisterWindow(int id) { windows_.erase(id); }

WindowImplBase* Host::findWindow(int id) const {
  const auto found = windows_.find(id);
  return found == windows_.end() ? nullptr : found->second;
}

} // namespace zk::kit
