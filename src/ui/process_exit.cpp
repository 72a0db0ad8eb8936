#include "ui/process_exit.h"

#include <cstdio>
#include <easylogging++.h>
#include <iostream>
#include <unistd.h>

namespace zk::ui {

void endProcessNow(int code) {
  // _exit skips the stdio and stream buffers; what was written so far must
  // still reach the log file and the terminal.
  el::Loggers::flushAll();
  std::cout.flush();
  std::clog.flush();
  std::fflush(stdout);
  std::fflush(stderr);
  ::_exit(code);
}

} // namespace zk::ui
