// The product configuration as the stand-in web-log service answers it
// (the reply to "/QueryDownloader"), for tests that install the demo
// product: "Zendrik Lumivo", site 102, with the addresses and digests the
// test chooses.
#pragma once

#include <string>

namespace zk::test {

struct Product {
  std::string softwareId = "301";
  std::string version = "5.0.0.0";
  std::string downloadUrl;
  std::string extraUrl;
  std::string cnetUrl;
  std::string md5;
  std::string md5Extra;
  std::string processName = "Lumivo_NetFrameCheck.exe";
};

std::string configurationXml(const Product& product);

} // namespace zk::test
