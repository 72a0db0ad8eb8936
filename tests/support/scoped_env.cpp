/*
 * Changes environment variables and keeps their earlier values in a list that the destructor
 * replays backwards.
 */
#include "support/scoped_env.h"

#include <cstdlib>
#include <stdexcept>

namespace zk::test {

namespace {

bool apply(const std::string& name, const std::optional<std::string>& value) {
  return (value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str())) == 0;
}

} // namespace

void ScopedEnv::set(const std::string& name, const std::optional<std::string>& value) {
  const char* earlier = std::getenv(name.c_str());
  // Copied before the change, because setenv or unsetenv may invalidate the pointer getenv
  // returned.
  std::optional<std::string> saved = earlier != nullptr ? std::optional<std::string>(earlier) : std::nullopt;
  if (!apply(name, value)) throw std::runtime_error("cannot set the environment variable " + name);
  saved_.emplace_back(name, std::move(saved));
}

ScopedEnv::~ScopedEnv() {
  // If a variable was unset and then set to "1" and "2", this puts back "1" first and then unsets
  // it.
  for (auto entry = saved_.rbegin(); entry != saved_.rend(); ++entry) apply(entry->first, entry->second);
}

} // namespace zk::test
