// Machine facts chosen by the test, so requests and hits can be checked
// byte for byte.
#pragma once

#include <string>

#include "platform/system_probe.h"

namespace zk::test {

struct FixedProbe final : platform::SystemProbe {
  std::string name = "build host 7";
  std::string ip = "192.0.2.15";
  std::string system = "Debian GNU/Linux 12 (bookworm) x64";
  std::string mac = "0A1B2C3D4E5F";
  std::string hardware = "178BFBFF00A20F121A2B";
  std::string guid = "6F9619FF-8B86-4011-B42D-00C04FC964FF";

  std::string computerName() override { return name; }
  std::string localIpAddress() override { return ip; }
  std::string operatingSystem() override { return system; }
  std::string macAddress() override { return mac; }
  bool hardwareId(std::string& text) override {
    text = hardware;
    return true;
  }
  std::string newGuid() override { return guid; }
};

} // namespace zk::test
