// The product's uninstall key, used as a small store of text values (the
// download source selection keeps its count of refused content-delivery
// downloads there).
//
// Threads: any; each call reads or writes the machine's store once.
// Reads the configuration it is given (which must outlive it) for the
// product's name.
#pragma once

#include <string>

namespace zk::installer {

class CConfigure;

class UninstallValues {
public:
  explicit UninstallValues(const CConfigure& configuration);

  // False when the value is absent, cannot be read or is longer than 130
  // UTF-16 units; out is then left as it was.
  bool read(const std::string& name, std::string& out) const;
  bool write(const std::string& name, const std::string& text) const;

private:
  std::string key() const;

  const CConfigure& configuration_;
};

} // namespace zk::installer
