#include "report/address_file.h"

namespace zk::report {

std::string baseAddressFromAddressFile(std::string_view text, std::string_view defaultBase) {
  if (text.find("http") == std::string_view::npos) return std::string(defaultBase);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return std::string(text);
}

} // namespace zk::report
