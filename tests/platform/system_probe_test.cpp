// The machine facts' formats: GUID, hardware id, operating-system text and
// the MAC walk over a /sys/class/net tree.
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/system_probe.h"
#include "support/std_regex.h"
#include "support/temp_dir.h"

namespace {

using namespace zk::platform;

TEST(SystemProbe, GuidsAreRandomVersionFourInTheIdentityFormat) {
  // The bytes print in array order, two upper-case digits each, with dashes after the 4th, 6th,
  // 8th and 10th. No group is byte-swapped: 6F 96 19 FF becomes 6F9619FF.
  const std::array<std::uint8_t, 16> bytes = {0x6F, 0x96, 0x19, 0xFF, 0x8B, 0x86, 0x40, 0x11,
                                              0xB4, 0x2D, 0x00, 0xC0, 0x4F, 0xC9, 0x64, 0xFF};
  EXPECT_EQ(formatGuid(bytes), "6F9619FF-8B86-4011-B42D-00C04FC964FF");

  // The fixed 4 is the version digit. The fourth group starts with 8, 9, A or B because its top
  // two bits are always 10, the variant mark.
  const std::regex version4("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
  const std::string first = newGuid();
  const std::string second = hostSystem().newGuid();
  EXPECT_TRUE(std::regex_match(first, version4)) << first;
  EXPECT_TRUE(std::regex_match(second, version4)) << second;
  EXPECT_NE(first, second);
}

TEST(SystemProbe, HardwareIdIsProcessorThenFileSystemInHex) {
  // The first two numbers are padded to eight digits and the third is not: 0x1A2B adds just
  // "1A2B". A zero still adds one digit, 17 in all, while an absent number adds none and leaves
  // 16, so the two cases stay distinct.
  EXPECT_EQ(formatHardwareId(0x178BFBFF, 0x00A20F12, 0x1A2Bul), "178BFBFF00A20F121A2B");
  EXPECT_EQ(formatHardwareId(0x1, 0x2, 0ul), "00000001000000020");
  EXPECT_EQ(formatHardwareId(0x1, 0x2, std::nullopt), "0000000100000002");

  std::string text;
  EXPECT_TRUE(hardwareId(text));
  // At least 17 digits means that the file-system number was found on this machine; 32 is the most
  // a 64-bit number can bring.
  EXPECT_TRUE(std::regex_match(text, std::regex("^[0-9A-F]{17,32}$"))) << text;
}

TEST(SystemProbe, OperatingSystemTextIsPrettyNameAndWidth) {
  // The name is taken without its quotes, be they double, single or absent. When PRETTY_NAME is
  // missing, the kernel text stands in, even if NAME is there. The width follows the machine:
  // aarch64 gives x64 like x86_64, armv7l gives x32 like i686.
  const struct {
    const char* osRelease;
    const char* machine;
    const char* text;
  } cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n", "x86_64",
       "Debian GNU/Linux 12 (bookworm) x64"},
      {"PRETTY_NAME='Alpine Linux v3.19'\n", "aarch64", "Alpine Linux v3.19 x64"},
      {"PRETTY_NAME=Plain\n", "i686", "Plain x32"},
      {"NAME=NoPretty\n", "armv7l", "Linux 6.1.0 x32"},
      {"", "x86_64", "Linux 6.1.0 x64"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(operatingSystemText(c.osRelease, "Linux 6.1.0", c.machine), c.text) << c.osRelease;
  EXPECT_TRUE(std::regex_match(operatingSystemText(), std::regex(".+ x(64|32)$")));
}

// One interface of a fake /sys/class/net.
struct Interface {
  const char* name;
  bool device;
  bool wireless;
  const char* operstate;
  const char* address;
};

// The line feed imitates the kernel's files, so the code under test has to cope with it after the
// state and the address.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path) << text << "\n"; }

// Each call needs a tree name of its own: the calls share one folder, and interfaces left from an
// earlier call would join the walk.
std::string macOf(const zk::test::TempDir& dir, const std::string& tree, std::initializer_list<Interface> interfaces) {
  const std::string root = dir.file(tree);
  ::mkdir(root.c_str(), 0755);
  for (const Interface& entry : interfaces) {
    const std::string base = root + "/" + entry.name;
    ::mkdir(base.c_str(), 0755);
    if (entry.device) ::mkdir((base + "/device").c_str(), 0755);
    if (entry.wireless) ::mkdir((base + "/wireless").c_str(), 0755);
    writeText(base + "/operstate", entry.operstate);
    writeText(base + "/address", entry.address);
  }
  return macAddressText(root);
}

TEST(SystemProbe, MacIsTheFirstUpAdapterInNameOrder) {
  const zk::test::TempDir dir;
  // Loopback and virtual interfaces have no device; a down adapter and a
  // non-Ethernet address do not count; names are taken in order.
  EXPECT_EQ(macOf(dir, "a",
                  {{"lo", false, false, "unknown", "00:00:00:00:00:00"},
                   {"veth1", false, false, "up", "02:42:ac:11:00:02"},
                   {"enp3s0", true, false, "down", "52:54:00:12:34:56"},
                   {"ib0", true, false, "up", "80:00:02:08:fe:80:00:00:00:00"},
                   {"eth1", true, false, "up", "52:54:00:ab:cd:ef"},
                   {"eth0", true, false, "up", "52:54:00:01:02:03"}}),
            "525400010203");
  // A wireless folder is enough without a device folder. The eth0 here is up and comes first by
  // name, but has neither, so it is passed over.
  EXPECT_EQ(
      macOf(dir, "b",
            {{"wlp2s0", false, true, "up", "a4:5e:60:c1:d2:e3"}, {"eth0", false, false, "up", "52:54:00:01:02:03"}}),
      "A45E60C1D2E3");
  // There is no fallback to an adapter that is down: the answer is then empty, as it is for a tree
  // that does not exist.
  EXPECT_EQ(
      macOf(dir, "c",
            {{"lo", false, false, "unknown", "00:00:00:00:00:00"}, {"eth0", true, false, "down", "52:54:00:01:02:03"}}),
      "");
  EXPECT_EQ(macAddressText(dir.file("missing")), "");
}

} // namespace
