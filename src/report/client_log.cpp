/*
 * Both public writers only pack their arguments into a va_list and hand it to writeTo, which
 * stamps and appends the message. They differ in the path alone.
 */
#include "report/client_log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace zk::report {

namespace {

std::string executableFolder() {
  char path[4096];
  // readlink adds no terminating zero, so the string is built from the returned length.
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  // Without a readable link the log path becomes relative to the working directory.
  if (length <= 0) return ".";
  const std::string executable(path, static_cast<size_t>(length));
  const auto slash = executable.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? "/" : executable.substr(0, slash);
}

void writeTo(const std::string& path, const char* format, va_list arguments) {
  // Append mode creates a missing file but not a missing folder; a failed open drops the message
  // silently.
  std::FILE* file = std::fopen(path.c_str(), "ab+");
  if (file == nullptr) return;
  const std::time_t now = std::time(nullptr);
  // localtime_r fills this local struct, so threads logging at once do not share a result buffer.
  std::tm local{};
  ::localtime_r(&now, &local);
  std::fprintf(file, "[%u/%u/%u-%u:%u:%u] ", static_cast<unsigned>(local.tm_year + 1900),
               static_cast<unsigned>(local.tm_mon + 1), static_cast<unsigned>(local.tm_mday),
               static_cast<unsigned>(local.tm_hour), static_cast<unsigned>(local.tm_min),
               static_cast<unsigned>(local.tm_sec));
  std::vfprintf(file, format, arguments);
  std::fclose(file);
}

} // namespace

const std::string& clientLogPath() {
  static const std::string path = executableFolder() + "/Logs/.log";
  return path;
}

void writeClientLog(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  writeTo(clientLogPath(), format, arguments);
  va_end(arguments);
}

void writeClientLogTo(const std::string& path, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  writeTo(path, format, arguments);
  va_end(arguments);
}

} // namespace zk::report
