// Whether the machine has a network connection at all: some interface is up,
// is not the loopback interface, and has an address. Replaceable, so that
// tests can take the network away.
//
// Threads: isConnected may be called from any thread; setConnectivity is for
// start-up and test set-up.
#pragma once

namespace zk::platform {

class Connectivity {
public:
  virtual ~Connectivity() = default;
  virtual bool isConnected() = 0;
};

// The installed connectivity query (the system's when none is installed).
Connectivity& connectivity();
// Installs a replacement (null restores the system's); the caller keeps it
// alive while it is installed.
void setConnectivity(Connectivity* replacement);

} // namespace zk::platform
