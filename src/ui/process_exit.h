// Ends the process at once, the way a message box answer or the waiting
// window does: the diagnostic log (every easylogging++ logger) and standard
// output are flushed, then the process ends with _exit(code). The message
// loop is not quit, no destructor or atexit handler runs, no further
// analytics event is sent and no other thread is waited for.
//
// Threads: any. Never returns.
#pragma once

namespace zk::ui {

[[noreturn]] void endProcessNow(int code);

} // namespace zk::ui
