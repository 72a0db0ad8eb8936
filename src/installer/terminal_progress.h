// The installation's percent on the unattended run's terminal. On a
// terminal a bar is redrawn in place whenever the whole percent changes;
// into a file or a pipe goes one plain line each time the percent reaches
// the next multiple of ten, so a log of a whole run holds at most eleven
// progress lines.
//
// Threads: one thread (the main loop's).
#pragma once

#include <cstdio>

namespace zk::installer {

class TerminalProgress {
public:
  static constexpr int kBarWidth = 40;

  // out is not owned; terminal chooses the bar.
  TerminalProgress(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {}

  // percent is clamped to 0..100.
  void show(int percent);
  // Ends the bar's line, so that what follows starts on a line of its own.
  void finish();

private:
  std::FILE* out_;
  bool terminal_;
  int shown_ = -1; // the last percent drawn (bar) or multiple of ten written (lines)
  bool barOpen_ = false;
};

} // namespace zk::installer
