// The address file: a text on the maker's web site that names the web-log
// service's current base address.
#pragma once

#include <string>
#include <string_view>

namespace zk::report {

// The base address the file's text names: the whole text without the line
// breaks an editor leaves at its end (every request starts with it), or
// defaultBase when the text is empty or does not hold "http".
std::string baseAddressFromAddressFile(std::string_view text, std::string_view defaultBase);

} // namespace zk::report
