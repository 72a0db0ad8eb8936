// The kernel's state letter of a process, read from /proc/PID/stat: 'R',
// 'S', ... while it runs, 'Z' once it has ended and nobody has reaped it
// yet. nullopt when the PID names no process (a reaped child).
#pragma once

#include <fstream>
#include <optional>
#include <string>
#include <sys/types.h>

namespace zk::test {

inline std::optional<char> processState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  // "PID (comm) S ...": the name may hold blanks and parentheses, the state
  // follows the last ')'.
  const size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return std::nullopt;
  return line[close + 2];
}

} // namespace zk::test
