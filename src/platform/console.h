// The installer's terminal side: the command line, where standard output
// goes, the usage text, and the signal that ends a run from outside.
//
// A normal run is a window program whose standard output goes nowhere; the
// argument "debug" keeps it on the terminal, so that the diagnostic log and
// the other printed texts can be read there. An unattended run
// ("--unattended", for administrators) sends them nowhere as well and
// writes its own progress and result to a copy of the terminal
// (keepTerminal).
//
// Threads: call from the main thread at start-up, before other threads
// exist (silenceStandardOutput and blockTerminationSignals change
// process-wide state).
#pragma once

#include <cstdio>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace zk::platform {

// True only for exactly one argument that is exactly "debug".
bool isDebugArgument(int argc, char** argv);

// True only for exactly one argument that is exactly "--help".
bool isHelpArgument(int argc, char** argv);

// True only for exactly one argument that is exactly "--version".
bool isVersionArgument(int argc, char** argv);

// The options of an unattended run:
//   --unattended [--dir PATH] [--language CODE] [--accept-license]
// PATH may also follow as "--dir=PATH", CODE as "--language=CODE".
struct UnattendedArguments {
  std::string installDir; // empty: the default folder
  std::string language;   // empty: the language the locale gives
  bool acceptLicense = false;
};

// True when some argument is one of the unattended options (with or
// without its value): the command line is then parsed as an unattended
// run, and a fault in it is refused rather than ignored. Other command
// lines start the window as before.
bool isUnattendedCommandLine(int argc, char** argv);

// The options of an unattended command line; nullopt with error set to a
// one-line reason when an argument is unknown, repeated, lacks its value,
// or "--unattended" is missing.
std::optional<UnattendedArguments> parseUnattendedArguments(int argc, char** argv, std::string& error);

// A stream on a copy of standard output, made before silenceStandardOutput
// sends the descriptor elsewhere; null when it cannot be made. The caller
// closes it.
std::FILE* keepTerminal();

// Sends standard output (the descriptor and the C and C++ streams on it) to
// /dev/null. Standard error is left alone.
void silenceStandardOutput();

// One exit code of the unattended run, for the usage text.
struct UsageExitCode {
  int code;
  std::string_view meaning;
};

// The usage text: the options (languageCodes lists the codes --language
// takes), the unattended run's exit codes, every setting and its default.
void printUsage(std::ostream& out, std::span<const UsageExitCode> exitCodes, std::string_view languageCodes);

// Blocks SIGTERM in the calling thread and in every thread it starts later,
// so that waitForTerminationSignal receives it. Other signals keep their
// handlers (the log library's crash handler takes SIGINT, SIGSEGV, ...).
void blockTerminationSignals();

// Waits until SIGTERM arrives; blockTerminationSignals must have run first.
void waitForTerminationSignal();

} // namespace zk::platform
