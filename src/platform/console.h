// The installer's terminal side: the command line, where standard output
// goes, the usage text, and the signal that ends a run from outside.
//
// A normal run is a window program whose standard output goes nowhere; the
// argument "debug" keeps it on the terminal, so that the diagnostic log and
// the other printed texts can be read there.
//
// Threads: call from the main thread at start-up, before other threads
// exist (silenceStandardOutput and blockTerminationSignals change
// process-wide state).
#pragma once

#include <ostream>

namespace zk::platform {

// True only for exactly one argument that is exactly "debug".
bool isDebugArgument(int argc, char** argv);

// True only for exactly one argument that is exactly "--help".
bool isHelpArgument(int argc, char** argv);

// Sends standard output (the descriptor and the C and C++ streams on it) to
// /dev/null. Standard error is left alone.
void silenceStandardOutput();

// The usage text, with every setting and its default.
void printUsage(std::ostream& out);

// Blocks SIGTERM in the calling thread and in every thread it starts later,
// so that waitForTerminationSignal receives it. Other signals keep their
// handlers (the log library's crash handler takes SIGINT, SIGSEGV, ...).
void blockTerminationSignals();

// Waits until SIGTERM arrives; blockTerminationSignals must have run first.
void waitForTerminationSignal();

} // namespace zk::platform
