// A private X display for one test: Xvfb on a free display number, stopped
// by its PID when the object goes. Programs started through onDisplay() use
// it with the settings GTK needs without a desktop session.
//
// Threads: construct and use on one thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace zk::test {

class XvfbDisplay {
public:
  // Starts Xvfb (1024 x 768, 24 bits). Throws std::runtime_error when it
  // does not come up.
  XvfbDisplay();
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  // True when Xvfb and xdotool are installed (tests skip otherwise).
  static bool available();

  const std::string& name() const { return display_; } // ":93"
  // argv run through env with DISPLAY and the GTK settings, plus extra
  // "NAME=value" entries.
  std::vector<std::string> onDisplay(const std::vector<std::string>& argv,
                                     const std::vector<std::string>& environment = {}) const;
  // Runs xdotool with arguments on the display; its exit code and output.
  int xdotool(const std::vector<std::string>& arguments, std::string& output) const;
  // The id of the first visible window whose title matches the pattern (a
  // regular expression, as xdotool takes it); empty while there is none.
  std::string visibleWindow(const std::string& titlePattern) const;

private:
  TempDir dir_;
  std::string display_;
  std::unique_ptr<ChildProcess> xvfb_;
};

} // namespace zk::test
