// Facts about this machine that the web-log client and the analytics client
// id report: computer name, local IP address, operating-system text, MAC
// address, hardware id, and new GUIDs.
//
// SystemProbe is the interface the reporting code reads them through, so that
// tests can hand in fixed facts; hostSystem() reads the real machine. The
// pure formatting steps are free functions of their own, so their formats can
// be checked on chosen inputs.
//
// Threads: every function may be called from any thread; hostSystem() keeps
// no state.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zk::platform {

class SystemProbe {
public:
  virtual ~SystemProbe() = default;
  // gethostname; empty when it fails.
  virtual std::string computerName() = 0;
  // Dotted IPv4 text, or empty (see localIpAddress()).
  virtual std::string localIpAddress() = 0;
  // See operatingSystemText().
  virtual std::string operatingSystem() = 0;
  // Twelve upper-case hex digits, or empty (see macAddressText()).
  virtual std::string macAddress() = 0;
  // See hardwareId().
  virtual bool hardwareId(std::string& text) = 0;
  // A new version-4 GUID in the identity format (see formatGuid()).
  virtual std::string newGuid() = 0;
};

// The real machine.
SystemProbe& hostSystem();

// "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X" of the 16 bytes read as
// one 32-bit, two 16-bit big-endian fields and eight single bytes.
std::string formatGuid(const std::array<std::uint8_t, 16>& bytes);

// 16 bytes from getrandom with the version (4) and variant (10xx) bits set,
// formatted with formatGuid.
std::string newGuid();

// "%08X%08X" of edx and eax, then "%lX" of the file-system id when there is
// one.
std::string formatHardwareId(std::uint32_t edx, std::uint32_t eax, std::optional<unsigned long> fileSystemId);

// CPUID leaf 1 (EDX, EAX; zeros on processors without CPUID) and the root
// file system's statvfs f_fsid. False, with only the 16 processor digits, when
// statvfs fails.
bool hardwareId(std::string& text);

// The PRETTY_NAME of an os-release text (quotes removed), else
// unameText; then " x64" for the machines x86_64 and aarch64, " x32"
// otherwise.
std::string operatingSystemText(std::string_view osRelease, std::string_view unameText, std::string_view machine);
// /etc/os-release (else /usr/lib/os-release) and uname.
std::string operatingSystemText();

// The MAC of the first interface, in name order, below netFolder (a
// /sys/class/net tree) that has a device (a physical adapter) or a wireless
// folder, whose operstate is "up", and whose address has six bytes; as
// twelve upper-case hex digits. Empty when none qualifies. Prints "\n" to
// standard output for each interface passed over.
std::string macAddressText(const std::string& netFolder = "/sys/class/net");

// The first IPv4 address of the host name (getaddrinfo), else of the first
// interface that is up and not loopback; empty when there is none.
std::string localIpAddress();

std::string computerName();

} // namespace zk::platform
