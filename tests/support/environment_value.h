// Sets an environment variable for the life of the object and gives it back
// its former value (or unsets it) at the end, also when an assertion ends
// the test early.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace zk::test {

class EnvironmentValue {
public:
  EnvironmentValue(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvironmentValue() {
    if (saved_) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  EnvironmentValue(const EnvironmentValue&) = delete;
  EnvironmentValue& operator=(const EnvironmentValue&) = delete;

private:
  const char* name_;
  std::optional<std::string> saved_;
};

} // namespace zk::test
