/*
 * Writes progress either as a bar redrawn on one line or as plain lines, and drops calls that
 * would change nothing by comparing with shown_.
 */
#include "installer/terminal_progress.h"

#include <algorithm>
#include <string>

namespace zk::installer {

void TerminalProgress::show(int percent) {
  if (out_ == nullptr) return;
  percent = std::clamp(percent, 0, 100);
  if (!terminal_) {
    const int step = percent / 10 * 10;
    // 37 rounds down to 30 and is written only if 30 exceeds the last step. Starting from -1 lets
    // step 0 through, and a falling percent writes nothing.
    if (step <= shown_) return;
    shown_ = step;
    std::fprintf(out_, "progress %d %%\n", step);
    std::fflush(out_);
    return;
  }
  if (percent == shown_) return;
  shown_ = percent;
  // 50 percent fills 20 of the 40 cells.
  const int filled = percent * kBarWidth / 100;
  const std::string bar =
      std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(kBarWidth - filled), '.');
  std::fprintf(out_, "\r[%s] %3d %%", bar.c_str(), percent);
  std::fflush(out_);
  barOpen_ = true;
}

void TerminalProgress::finish() {
  if (out_ == nullptr || !barOpen_) return;
  std::fputc('\n', out_);
  std::fflush(out_);
  barOpen_ = false;
}

} // namespace zk::installer
