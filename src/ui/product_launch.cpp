#include "ui/product_launch.h"

#include <cerrno>
#include <easylogging++.h>

#include "platform/process_spawn.h"

namespace zk::ui {

std::string workingFolderOf(std::string_view command) {
  const size_t last = command.rfind('/');
  if (last == std::string_view::npos || last < 1) return {};
  // The first character is taken to be the opening quote. In "\"/opt/a/b\"" the last slash is at
  // index 7, and 7 characters from index 1 give "/opt/a/".
  return std::string(command.substr(1, last));
}

std::vector<std::string> commandArguments(std::string_view command) {
  std::vector<std::string> arguments;
  std::string current;
  bool inArgument = false;
  bool quoted = false;
  for (const char c : command) {
    if (c == '"') {
      quoted = !quoted;
      // Set by the quote itself, so that "\"\"" counts as an argument although it adds no
      // character.
      inArgument = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inArgument) arguments.push_back(std::move(current));
      // The string was moved from, so clear() brings it back to a known empty state.
      current.clear();
      inArgument = false;
    } else {
      current += c;
      inArgument = true;
    }
  }
  if (inArgument) arguments.push_back(std::move(current));
  return arguments;
}

int startProduct(const std::string& command) {
  const std::vector<std::string> arguments = commandArguments(command);
  const std::string program = arguments.empty() ? std::string() : arguments.front();
  // The product runs on after the installer has ended; should it end first,
  // the child is reaped in the background.
  const platform::ChildProcess product =
      program.empty() ? platform::ChildProcess() : platform::ChildProcess(program, arguments, workingFolderOf(command));
  const int error = program.empty() ? ENOENT : product.error();
  LOG(INFO) << " [Start Product]: " << command << " [Error]: " << error;
  return product.started() ? 0 : error;
}

std::string startFailureText(int error) { return "CreateProcess failed (" + std::to_string(error) + ")"; }

} // namespace zk::ui
