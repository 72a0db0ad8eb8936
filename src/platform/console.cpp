/*
 * Turns the command line into a run mode and its options, and controls where standard output
 * leads. For an unattended run, keepTerminal must copy the descriptor before silenceStandardOutput
 * points it at /dev/null; progress then still reaches the terminal through the copy. The two
 * signal functions work as a pair over the same signal set: one blocks it early, the other later
 * collects it.
 */
#include "platform/console.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <pthread.h>
#include <unistd.h>

#include "platform/settings.h"
#include "platform/unique_fd.h"

namespace zk::platform {

namespace {

// The count of 2 is the program name plus one argument, so "debug" beside anything else does not
// match.
bool isSingleArgument(int argc, char** argv, const char* text) {
  return argc == 2 && argv[1] != nullptr && std::strcmp(argv[1], text) == 0;
}

constexpr std::string_view kUnattended = "--unattended";
constexpr std::string_view kAcceptLicense = "--accept-license";
constexpr std::string_view kDir = "--dir";
constexpr std::string_view kLanguage = "--language";

// The option's name: the argument up to a "=".
std::string_view optionName(std::string_view argument) { return argument.substr(0, argument.find('=')); }

// Only the part before "=" is compared, and as a whole: "--dir=/opt" matches, "--directory" does
// not.
bool isUnattendedOption(std::string_view argument) {
  const std::string_view name = optionName(argument);
  return name == kUnattended || name == kAcceptLicense || name == kDir || name == kLanguage;
}

sigset_t terminationSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  return signals;
}

} // namespace

bool isDebugArgument(int argc, char** argv) { return isSingleArgument(argc, argv, "debug"); }

bool isHelpArgument(int argc, char** argv) { return isSingleArgument(argc, argv, "--help"); }

bool isVersionArgument(int argc, char** argv) { return isSingleArgument(argc, argv, "--version"); }

// One known option is enough, even beside unknown ones; parseUnattendedArguments then reports what
// is wrong with the rest.
bool isUnattendedCommandLine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != nullptr && isUnattendedOption(argv[i])) return true;
  }
  return false;
}

std::optional<UnattendedArguments> parseUnattendedArguments(int argc, char** argv, std::string& error) {
  UnattendedArguments arguments;
  bool unattended = false;
  bool dirSeen = false;
  bool languageSeen = false;
  for (int i = 1; i < argc; ++i) {
    // A null entry becomes an empty argument, which is refused as unknown just below.
    const std::string_view argument = argv[i] != nullptr ? argv[i] : "";
    const std::string_view name = optionName(argument);
    const bool flag = name == kUnattended || name == kAcceptLicense;
    if (!isUnattendedOption(argument)) {
      error = "unknown argument \"" + std::string(argument) + "\"";
      return std::nullopt;
    }
    if (flag) {
      // For --accept-license the result field itself serves as the marker, so setting seen both
      // records the consent and catches a repeat.
      bool& seen = name == kUnattended ? unattended : arguments.acceptLicense;
      // Name and argument differ only when a "=" is present, so even "--unattended=" is refused.
      if (name != argument) {
        error = std::string(name) + " takes no value";
        return std::nullopt;
      }
      if (seen) {
        error = std::string(name) + " is given twice";
        return std::nullopt;
      }
      seen = true;
      continue;
    }
    // A separate marker is needed for these two, and both references pick the same option, so one
    // code path fills either field.
    bool& seen = name == kDir ? dirSeen : languageSeen;
    std::string& value = name == kDir ? arguments.installDir : arguments.language;
    if (seen) {
      error = std::string(name) + " is given twice";
      return std::nullopt;
    }
    seen = true;
    if (name != argument) {
      // Skips the name and the "=": for "--dir=/opt/x" the name has 5 characters and the value
      // starts at 6. "--dir=" leaves the value empty, which is refused below.
      value = std::string(argument.substr(name.size() + 1));
    } else if (i + 1 < argc && argv[i + 1] != nullptr && std::string_view(argv[i + 1]).rfind("--", 0) != 0) {
      // An option right after it means the value was forgotten; a value
      // that begins with "--" can still be given as --dir=--value.
      value = argv[++i];
    }
    if (value.empty()) {
      error = std::string(name) + (name == kDir ? " needs a folder" : " needs a language code");
      return std::nullopt;
    }
  }
  // Checked only after the loop because the options may come in any order.
  if (!unattended) {
    error = "the options --dir, --language and --accept-license belong to --unattended";
    return std::nullopt;
  }
  return arguments;
}

std::FILE* keepTerminal() {
  // Text still buffered for descriptor 1 goes out first, ahead of anything written through the new
  // stream.
  std::fflush(stdout);
  // The copy refers to the same open terminal or file, so redirecting descriptor 1 later does not
  // affect it. Close-on-exec keeps it out of programs started later.
  UniqueFd copy(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0));
  if (!copy.valid()) return nullptr;
  std::FILE* stream = ::fdopen(copy.get(), "w");
  // From here on the stream owns the copy: fclose closes it.
  if (stream != nullptr) static_cast<void>(copy.release());
  return stream;
}

void silenceStandardOutput() {
  // Both buffers are emptied while the descriptor still leads to the old output; otherwise text
  // already printed would end up in /dev/null.
  std::cout.flush();
  std::fflush(stdout);
  UniqueFd null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  // Without /dev/null the terminal keeps the output; closing descriptor 1
  // instead would let the next file opened become standard output.
  if (!null.valid()) return;
  ::dup2(null.get(), STDOUT_FILENO);
  null.reset();
  // An error left by writes to the old output must not stick to the stream now that it leads
  // elsewhere.
  std::clearerr(stdout);
}

void printUsage(std::ostream& out, std::span<const UsageExitCode> exitCodes, std::string_view languageCodes) {
  out << "Usage: zendrik-setup [debug | --help | --version]\n"
         "   or: zendrik-setup --unattended --accept-license [--dir PATH] [--language CODE]\n"
         "\n"
         "  debug      keep standard output on the terminal: the diagnostic log and\n"
         "             the other texts the installer prints appear there\n"
         "  --help     show this text\n"
         "  --version  show the installer's version\n"
         "\n"
         "Unattended installation (no window, no questions, no web page; for\n"
         "administrators and scripts):\n"
         "  --unattended      install without a display; progress goes to standard\n"
         "                    output (a bar on a terminal, a line per 10 % otherwise)\n"
         "  --accept-license  accept the licence agreement; without it nothing is\n"
         "                    installed\n"
         "  --dir PATH        the install folder, as if typed into the window's path\n"
         "                    field (the product's own subfolder is added unless PATH\n"
         "                    names it); default: the program-files folder + /Zendrik\n"
         "  --language CODE   the interface language, one of: "
      << languageCodes
      << ";\n"
         "                    default: the one the locale (LC_ALL, LC_MESSAGES, LANG)\n"
         "                    names\n"
         "\n"
         "Exit codes of an unattended run:\n";
  for (const UsageExitCode& entry : exitCodes) {
    // Pads the code to three columns so that the meanings line up: 7 gets two spaces, 42 one, 100
    // none.
    out << "  "
        << (entry.code < 10    ? "  "
            : entry.code < 100 ? " "
                               : "")
        << entry.code << "  " << entry.meaning << "\n";
  }
  out << "\n"
         "Settings (environment variables; an unset or empty one takes its default):\n";
  for (const auto& entry : settingsTable()) {
    out << "  " << entry.variable << "\n      " << entry.meaning << "\n      default: \"" << entry.defaultValue
        << "\"\n";
  }
  out.flush();
}

void blockTerminationSignals() {
  // A blocked signal stays pending instead of ending the process, so one that arrives before the
  // wait begins is not lost.
  const sigset_t signals = terminationSignals();
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void waitForTerminationSignal() {
  const sigset_t signals = terminationSignals();
  int received = 0;
  ::sigwait(&signals, &received);
}

} // namespace zk::platform
