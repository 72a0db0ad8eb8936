#include "support/xvfb_display.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <unistd.h>

#include "support/test_files.h"

namespace zk::test {

namespace {

bool installed(const char* program) { return std::filesystem::exists(std::string("/usr/bin/") + program); }

} // namespace

bool XvfbDisplay::available() { return installed("Xvfb") && installed("xdotool"); }

XvfbDisplay::XvfbDisplay() {
  std::string socket;
  // Tests of several processes start displays at the same time: each begins
  // its search at a number of its own so that two never race for one.
  const int first = 100 + static_cast<int>(::getpid() % 500) * 4;
  for (int n = first; n < first + 400; ++n) {
    const std::string candidate = "/tmp/.X11-unix/X" + std::to_string(n);
    if (!std::filesystem::exists(candidate) && !std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
      display_ = ":" + std::to_string(n);
      socket = candidate;
      break;
    }
  }
  if (display_.empty()) throw std::runtime_error("XvfbDisplay: no free display number");
  // -noreset: an X server resets when its last client goes and refuses
  // connections meanwhile; the readiness probe below is such a last client,
  // and the program a test starts right after it would find no display.
  // -wr: the empty screen is white, while a window's pixels that nothing
  // painted come out black, so a screenshot tells the screen behind a window
  // from an unpainted part of it.
  xvfb_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"Xvfb", display_, "-screen", "0", "1024x768x24", "-wr", "-nolisten", "tcp", "-noreset"},
      dir_.file("xvfb.log"));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(socket)) {
    if (std::chrono::steady_clock::now() >= deadline || !xvfb_->running())
      throw std::runtime_error("XvfbDisplay: Xvfb did not start: " + readFile(dir_.file("xvfb.log")));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The socket appears before the server takes clients: a program started
  // at that moment finds no display. Ready means a client got an answer.
  std::string answer;
  while (xdotool({"getdisplaygeometry"}, answer) != 0) {
    if (std::chrono::steady_clock::now() >= deadline || !xvfb_->running())
      throw std::runtime_error("XvfbDisplay: Xvfb takes no clients: " + readFile(dir_.file("xvfb.log")));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

XvfbDisplay::~XvfbDisplay() {
  if (xvfb_) xvfb_->stop(SIGTERM, std::chrono::seconds(10));
}

std::vector<std::string> XvfbDisplay::onDisplay(const std::vector<std::string>& argv,
                                                const std::vector<std::string>& environment) const {
  std::vector<std::string> full = {"env", "DISPLAY=" + display_, "NO_AT_BRIDGE=1", "GSETTINGS_BACKEND=memory"};
  full.insert(full.end(), environment.begin(), environment.end());
  full.insert(full.end(), argv.begin(), argv.end());
  return full;
}

int XvfbDisplay::xdotool(const std::vector<std::string>& arguments, std::string& output) const {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const std::string out = dir_.file("xdotool.out");
  std::filesystem::remove(out); // output is appended: each run starts empty
  const int code = runProgram(onDisplay(argv), out);
  output = readFile(out);
  return code;
}

std::string XvfbDisplay::visibleWindow(const std::string& titlePattern) const {
  std::string found;
  if (xdotool({"search", "--onlyvisible", "--name", titlePattern}, found) != 0) return {};
  return found.substr(0, found.find('\n'));
}

} // namespace zk::test
