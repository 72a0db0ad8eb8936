/*
 * Gathers facts about the machine from /etc, /sys, uname, CPUID and the network calls, and turns
 * them into text. The free functions do the work; HostSystem passes each interface call on to one
 * of them. Gathering is kept apart from formatting: hardwareId, newGuid and operatingSystemText()
 * collect raw values and hand them to a function that depends on its arguments alone. Most
 * failures come back as empty text, so a caller has to expect a missing fact.
 */
#include "platform/system_probe.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sstream>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace zk::platform {

namespace {

class HostSystem final : public SystemProbe {
public:
  // The platform:: prefix is needed here: inside the class the plain name finds the member itself,
  // which would call itself without end.
  std::string computerName() override { return platform::computerName(); }
  std::string localIpAddress() override { return platform::localIpAddress(); }
  std::string operatingSystem() override { return operatingSystemText(); }
  std::string macAddress() override { return macAddressText(); }
  bool hardwareId(std::string& text) override { return platform::hardwareId(text); }
  std::string newGuid() override { return platform::newGuid(); }
};

std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string firstLine(const std::string& path) {
  std::string text = readWholeFile(path);
  const auto end = text.find('\n');
  if (end != std::string::npos) text.erase(end);
  return text;
}

bool isFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// stat follows links, so a link whose target is gone counts as missing.
bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// "aa:bb:cc:dd:ee:ff" -> "AABBCCDDEEFF"; empty unless it has six bytes.
std::string sixByteMac(const std::string& text) {
  unsigned bytes[6];
  char rest = 0;
  // The trailing %c is there to fail: six conversions mean that nothing follows the sixth byte. A
  // longer address, such as a 20-byte one, converts a seventh item and is refused.
  if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &bytes[0], &bytes[1], &bytes[2], &bytes[3], &bytes[4],
                  &bytes[5], &rest) != 6) {
    return {};
  }
  char out[13];
  std::snprintf(out, sizeof out, "%02X%02X%02X%02X%02X%02X", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4],
                bytes[5]);
  return out;
}

// Takes off one matching pair of quotes; backslash escapes inside stay as they are. The size check
// keeps a lone quote from counting as both ends.
std::string unquote(std::string value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

} // namespace

SystemProbe& hostSystem() {
  static HostSystem host;
  return host;
}

std::string formatGuid(const std::array<std::uint8_t, 16>& b) {
  // Built by shifts, so the result doesn't depend on the processor's byte order: bytes 01 02 03 04
  // give 01020304.
  const unsigned long first = (static_cast<unsigned long>(b[0]) << 24) | (static_cast<unsigned long>(b[1]) << 16) |
                              (static_cast<unsigned long>(b[2]) << 8) | b[3];
  const unsigned second = (static_cast<unsigned>(b[4]) << 8) | b[5];
  const unsigned third = (static_cast<unsigned>(b[6]) << 8) | b[7];
  // 32 digits, 4 hyphens and the terminator.
  char text[37];
  std::snprintf(text, sizeof text, "%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", first, second, third, b[8],
                b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

std::string newGuid() {
  std::array<std::uint8_t, 16> bytes{};
  size_t filled = 0;
  // getrandom may be interrupted or deliver fewer bytes than asked, so the loop goes on from what
  // is filled.
  while (filled < bytes.size()) {
    const ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {};
    }
    filled += static_cast<size_t>(n);
  }
  // Only the marked bits change: FF becomes 4F in byte 6 and BF in byte 8.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  return formatGuid(bytes);
}

std::string formatHardwareId(std::uint32_t edx, std::uint32_t eax, std::optional<unsigned long> fileSystemId) {
  char text[64];
  std::snprintf(text, sizeof text, "%08X%08X", static_cast<unsigned>(edx), static_cast<unsigned>(eax));
  std::string result = text;
  if (fileSystemId) {
    // Not padded, so the length of the id varies; a file-system id of 0 still adds one "0".
    std::snprintf(text, sizeof text, "%lX", *fileSystemId);
    result += text;
  }
  return result;
}

bool hardwareId(std::string& text) {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
#if defined(__x86_64__) || defined(__i386__)
  // __get_cpuid returns 0 when the leaf is not supported.
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) eax = edx = 0;
#endif
  struct statvfs info {};
  std::optional<unsigned long> fsid;
  if (::statvfs("/", &info) == 0) fsid = info.f_fsid;
  text = formatHardwareId(edx, eax, fsid);
  return fsid.has_value();
}

std::string operatingSystemText(std::string_view osRelease, std::string_view unameText, std::string_view machine) {
  std::string name;
  std::istringstream lines{std::string(osRelease)};
  for (std::string line; std::getline(lines, line);) {
    // 12 is the length of "PRETTY_NAME=". There is no break, so the last such line wins.
    if (line.rfind("PRETTY_NAME=", 0) == 0) name = unquote(line.substr(12));
  }
  if (name.empty()) name = unameText;
  const bool wide = machine == "x86_64" || machine == "aarch64";
  return name + (wide ? " x64" : " x32");
}

std::string operatingSystemText() {
  std::string osRelease = readWholeFile("/etc/os-release");
  // Reached also when the first file exists but is empty.
  if (osRelease.empty()) osRelease = readWholeFile("/usr/lib/os-release");
  utsname names{};
  std::string unameText, machine;
  if (::uname(&names) == 0) {
    unameText = std::string(names.sysname) + " " + names.release;
    machine = names.machine;
  }
  return operatingSystemText(osRelease, unameText, machine);
}

std::string macAddressText(const std::string& netFolder) {
  std::vector<std::string> names;
  if (DIR* folder = ::opendir(netFolder.c_str())) {
    while (const dirent* entry = ::readdir(folder)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(folder);
  }
  // readdir promises no order; sorting keeps the choice the same from run to run, eth0 before
  // wlan0.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string base = netFolder + "/" + name;
    const bool adapter = exists(base + "/device") || isFolder(base + "/wireless");
    if (adapter && firstLine(base + "/operstate") == "up") {
      const std::string mac = sixByteMac(firstLine(base + "/address"));
      if (!mac.empty()) return mac;
    }
    std::fputs("\n", stdout);
  }
  return {};
}

std::string localIpAddress() {
  char host[256] = {};
  // The last byte is held back and stays zero, so a cut-off name is still terminated.
  if (::gethostname(host, sizeof host - 1) == 0) {
    addrinfo hints{};
    // Asking for IPv4 only is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &found) == 0 && found != nullptr) {
      char text[INET_ADDRSTRLEN] = {};
      const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
      const bool ok = ::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
      ::freeaddrinfo(found);
      if (ok) return text;
    }
  }
  ifaddrs* interfaces = nullptr;
  if (::getifaddrs(&interfaces) != 0) return {};
  std::string result;
  for (const ifaddrs* entry = interfaces; entry != nullptr && result.empty(); entry = entry->ifa_next) {
    // An interface without an address has a null ifa_addr, so this test comes before the family is
    // read.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr) result = text;
  }
  ::freeifaddrs(interfaces);
  return result;
}

std::string computerName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

} // namespace zk::platform
