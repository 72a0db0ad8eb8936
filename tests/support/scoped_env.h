// Sets or unsets environment variables for the life of the object and then
// puts each back as it was: its earlier value, or its absence. A failing
// assertion between the two cannot leave a test's setting behind for the
// rest of the test program.
//
// The variables are restored in the reverse order of set(), so one guard may
// change the same variable several times.
//
// Threads: the environment is process-wide; use it where no other thread
// reads the variables being changed.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zk::test {

class ScopedEnv {
public:
  ScopedEnv() = default;
  // Sets name to value, or unsets it when value is nullopt.
  ScopedEnv(const std::string& name, const std::optional<std::string>& value) { set(name, value); }
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  // Sets name to value (nullopt unsets it); restored with the rest. Throws
  // std::runtime_error when the environment refuses the change.
  void set(const std::string& name, const std::optional<std::string>& value);

private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_; // name, earlier value
};

} // namespace zk::test
