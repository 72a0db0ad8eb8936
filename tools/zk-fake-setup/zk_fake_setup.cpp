// zk-fake-setup: stands in for the product's setup program in tests and the
// demo. It reads the silent-install switches of either setup kind, installs
// the demo product it carries into the folder they name, and can be told to
// fail or to hang. See kUsage.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/unique_fd.h"

// These two symbols bound the demo product's bytes inside this program. Only their addresses
// matter: end minus begin is the size. extern "C" keeps the names unmangled so that the linker can
// match them.
extern "C" const char zk_demo_product_begin[];
extern "C" const char zk_demo_product_end[];

namespace {

constexpr int kInstalled = 0;
constexpr int kFailed = 1;
constexpr int kWrongArguments = 2;

// This is a printf format: its one %s takes the product name, and a literal percent sign added
// here must be doubled.
constexpr const char* kUsage =
    R"(usage: zk-fake-setup /VERYSILENT [/SP-] [/NORESTART] /DIR="FOLDER/"
       zk-fake-setup /S [/NORESTART] /D=FOLDER/
       zk-fake-setup --help

Stands in for the product's setup program. Both switch sets work whatever
this program's file name. FOLDER must be absolute; it may arrive with or
without its quotes and its trailing "/", and /D= takes the rest of the
command line, blanks included.

It makes FOLDER with its parents and installs the demo product there:
  %s  the process name of the installer's configuration block;
      at every start it appends its working folder as one line to
      ran.txt beside itself
  setup-args.txt  the arguments this program received, one a line

ZK_FAKE_SETUP_MODE=fail   installs nothing and exits 1.
ZK_FAKE_SETUP_MODE=hang   makes FOLDER, writes this program's PID to
                          FOLDER/zk-fake-setup.pid, installs nothing and waits
                          until it is killed or ZK_FAKE_SETUP_HANG_SECONDS
                          (default 600) have passed, then exits 1.

Exit codes: 0 installed, 1 failed, 2 wrong arguments.
)";

// An unset variable and an empty one both come back as "", so callers cannot tell them apart.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The folder of /DIR= or /D= as the setup program means it: without the
// quotes around it and without the separator at its end.
std::string folderValue(std::string value) {
  // The size check keeps a lone quote from counting as both opening and closing. The quotes go
  // first because the separator sits inside them: "/opt/my app/" with its quotes becomes /opt/my
  // app/ and then /opt/my app. A bare / stays, as the loop stops at one character.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  while (value.size() > 1 && (value.back() == '/' || value.back() == '\\')) value.pop_back();
  return value;
}

struct Request {
  bool silent = false;
  std::string folder;
};

// Returns nothing and sets error when the arguments are unusable. Switches may come in any order
// before /D=, and a later folder replaces an earlier one.
std::optional<Request> parse(const std::vector<std::string>& args, std::string& error) {
  Request request;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "/VERYSILENT" || arg == "/S") {
      request.silent = true;
    } else if (arg == "/SP-" || arg == "/NORESTART") {
      // Nothing to do: no prompt to skip, and this program never restarts.
    } else if (arg.starts_with("/DIR=")) {
      // The pieces "/opt/my and app/" become "/opt/my app/" again. Stepping i past each piece
      // keeps the outer loop from rejecting it as unknown. Without a closing quote the join runs
      // to the last argument, the opening quote stays, and the check for a leading / refuses the
      // folder.
      std::string value = arg.substr(5);
      // A command line split at every blank leaves a quoted folder with
      // blanks in pieces: join them up to the closing quote.
      if (value.starts_with('"')) {
        while (!(value.size() > 1 && value.ends_with('"')) && i + 1 < args.size()) value += " " + args[++i];
      }
      request.folder = folderValue(value);
    } else if (arg.starts_with("/D=")) {
      // Everything after /D= belongs to the folder, so /S has to come before it: /D=/opt/app /S
      // gives the folder "/opt/app /S" and leaves silent false.
      std::string value = arg.substr(3);
      while (i + 1 < args.size()) value += " " + args[++i];
      request.folder = folderValue(value);
    } else {
      error = "unknown argument: " + arg;
      return std::nullopt;
    }
  }
  // Checked only after the loop, since the silent switch may follow /DIR=.
  if (!request.silent) {
    error = "only silent installs (/VERYSILENT or /S) are supported";
  } else if (request.folder.empty() || request.folder.front() != '/') {
    error = "no absolute install folder (/DIR= or /D=)";
  } else {
    return request;
  }
  return std::nullopt;
}

// Replaces the whole content. The umask narrows the mode given to open, and an existing file keeps
// its old one, so the final chmod sets it exactly. A failed close counts as a failed write.
bool writeFile(const std::string& path, std::string_view content, mode_t mode) {
  zk::platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
  if (!fd.valid()) return false;
  bool written = true;
  while (written && !content.empty()) {
    const ssize_t n = ::write(fd.get(), content.data(), content.size());
    if (n < 0 && errno == EINTR) continue;
    // A write may take only part of the content, so the rest is tried again; a result of 0 counts
    // as failure, or the loop might never end.
    written = n > 0;
    if (written) content.remove_prefix(static_cast<size_t>(n));
  }
  return fd.close() && written && ::chmod(path.c_str(), mode) == 0;
}

// create_directories returns false for a folder that already exists, so the outcome is judged by
// whether a directory is there afterwards.
bool makeFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return std::filesystem::is_directory(folder, error);
}

// A failure to write the PID file is only reported; the wait still follows.
int hang(const std::string& folder) {
  if (!makeFolder(folder) || !writeFile(folder + "/zk-fake-setup.pid", std::to_string(::getpid()) + "\n", 0644)) {
    std::fprintf(stderr, "zk-fake-setup: cannot write into %s\n", folder.c_str());
  }
  const std::string limit = environment("ZK_FAKE_SETUP_HANG_SECONDS");
  // Text that does not start with a number yields 0, and negative values are raised to 0, so both
  // end the wait at once.
  const long seconds = limit.empty() ? 600 : std::strtol(limit.c_str(), nullptr, 10);
  std::this_thread::sleep_for(std::chrono::seconds(seconds > 0 ? seconds : 0));
  return kFailed;
}

int install(const std::string& folder, const std::vector<std::string>& args) {
  std::string received;
  for (const std::string& arg : args) received += arg + "\n";
  // The length comes from the two addresses because a binary may contain zero bytes, which would
  // cut a C string short.
  const std::string_view program(zk_demo_product_begin,
                                 static_cast<size_t>(zk_demo_product_end - zk_demo_product_begin));
  const std::string target = folder + "/" + ZK_DEMO_PRODUCT_NAME;
  // Written beside and renamed, so that a copy of the product that runs
  // from an earlier installation keeps its file.
  const std::string temporary = target + ".new";
  // The steps run in order and stop at the first failure, so setup-args.txt is written only once
  // the product is in place. The temporary file shares the target's folder because rename cannot
  // cross file systems. If the rename has already happened, the unlink below finds nothing to
  // remove.
  if (!makeFolder(folder) || !writeFile(temporary, program, 0755) || ::rename(temporary.c_str(), target.c_str()) != 0 ||
      !writeFile(folder + "/setup-args.txt", received, 0644)) {
    std::fprintf(stderr, "zk-fake-setup: cannot install into %s\n", folder.c_str());
    ::unlink(temporary.c_str());
    return kFailed;
  }
  std::printf("zk-fake-setup: installed %s\n", target.c_str());
  return kInstalled;
}

} // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Help counts only as the sole argument; next to others, parse refuses it as unknown.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::printf(kUsage, ZK_DEMO_PRODUCT_NAME);
    return kInstalled;
  }
  std::string error;
  const std::optional<Request> request = parse(args, error);
  if (!request) {
    std::fprintf(stderr, "zk-fake-setup: %s\n\n", error.c_str());
    std::fprintf(stderr, kUsage, ZK_DEMO_PRODUCT_NAME);
    return kWrongArguments;
  }
  // The mode is read after parsing, so wrong arguments exit 2 even when the mode is fail or hang.
  const std::string mode = environment("ZK_FAKE_SETUP_MODE");
  if (mode == "fail") {
    std::fprintf(stderr, "zk-fake-setup: failing as told (ZK_FAKE_SETUP_MODE=fail)\n");
    return kFailed;
  }
  if (mode == "hang") return hang(request->folder);
  // A misspelt mode is refused, so it cannot pass for a normal installation.
  if (!mode.empty()) {
    std::fprintf(stderr, "zk-fake-setup: unknown ZK_FAKE_SETUP_MODE %s\n", mode.c_str());
    return kWrongArguments;
  }
  return install(request->folder, args);
}
