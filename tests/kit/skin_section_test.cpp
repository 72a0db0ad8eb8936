// The skin package's section in an executable: read from the program's own
// file, replaced by a package of any size with everything the program loads
// left in place, kept by strip, and damaged files refused without a read
// beyond their end. The executable these tests take apart is their own.
#include <algorithm>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

#include "kit/embedded_package.h"
#include "kit/skin_package.h"
#include "kit/skin_section.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace {

using zk::kit::SectionResult;
using Ehdr = ElfW(Ehdr);
using Phdr = ElfW(Phdr);
using Shdr = ElfW(Shdr);

std::string ownFile() { return zk::test::readFile("/proc/self/exe"); }

// Header fields of an ELF file held in a string, read and written in place.
template <class T> T field(const std::string& bytes, size_t at) {
  T value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}
template <class T> void setField(std::string& bytes, size_t at, const T& value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}
Ehdr headerOf(const std::string& bytes) { return field<Ehdr>(bytes, 0); }
size_t sectionAt(const std::string& bytes, size_t index) { return headerOf(bytes).e_shoff + index * sizeof(Shdr); }
Shdr sectionOf(const std::string& bytes, size_t index) { return field<Shdr>(bytes, sectionAt(bytes, index)); }
void setSection(std::string& bytes, size_t index, const Shdr& section) {
  setField(bytes, sectionAt(bytes, index), section);
}
std::string sectionName(const std::string& bytes, size_t index) {
  const Shdr names = sectionOf(bytes, headerOf(bytes).e_shstrndx);
  return bytes.c_str() + names.sh_offset + sectionOf(bytes, index).sh_name;
}
size_t sectionNamed(const std::string& bytes, const std::string& name) {
  for (size_t i = 0; i < headerOf(bytes).e_shnum; ++i) {
    if (sectionName(bytes, i) == name) return i;
  }
  ADD_FAILURE() << "no section " << name;
  return 0;
}
std::vector<Phdr> segmentsOf(const std::string& bytes) {
  std::vector<Phdr> segments;
  for (size_t i = 0; i < headerOf(bytes).e_phnum; ++i)
    segments.push_back(field<Phdr>(bytes, headerOf(bytes).e_phoff + i * sizeof(Phdr)));
  return segments;
}

// A reader of bytes that notes every request beyond their end.
struct BoundedReader {
  const std::string& bytes;
  bool readBeyond = false;
  zk::kit::ReadAt reader() {
    return [this](std::uint64_t offset, std::size_t size, void* into) {
      if (offset > bytes.size() || size > bytes.size() - offset) {
        readBeyond = true;
        return false;
      }
      std::memcpy(into, bytes.data() + offset, size);
      return true;
    };
  }
};

std::string sectionOfFile(const std::string& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0) << path;
  EXPECT_EQ(zk::kit::readSkinSection(fd, bytes), SectionResult::ok) << path;
  ::close(fd);
  return bytes;
}

TEST(SkinSection, TheProgramReadsThePackageTheBuildMade) {
  const std::string built = zk::test::readFile(ZK_SKIN_ZIP_PATH);
  ASSERT_FALSE(built.empty());
  EXPECT_EQ(sectionOfFile("/proc/self/exe"), built);
  EXPECT_EQ(zk::kit::embeddedSkinBytes(), built);
  EXPECT_TRUE(zk::kit::embeddedSkinPackage().contains("InstallMainWnd.xml"));
  EXPECT_EQ(zk::kit::embeddedSkinProblem(), "");
  // Nothing the program loads holds it: it is the maker's to replace.
  const std::string own = ownFile();
  const Shdr skin = sectionOf(own, sectionNamed(own, zk::kit::kSkinSectionName));
  EXPECT_EQ(skin.sh_flags & SHF_ALLOC, 0u);
}

TEST(SkinSection, APackageOfAnySizeTakesItsPlaceAndTheLoadedPartStays) {
  const zk::test::TempDir dir;
  const std::string own = ownFile();
  const std::string old = sectionOfFile("/proc/self/exe");
  const struct {
    const char* what;
    std::string package;
  } cases[] = {
      {"empty", ""},
      {"smaller", zk::test::randomBytes(1000, 1)},
      {"twice as large", zk::test::randomBytes(2 * old.size() + 3, 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out;
    ASSERT_EQ(zk::kit::replaceSkinSection(own, c.package, out), SectionResult::ok);
    BoundedReader reader{out};
    std::string back;
    ASSERT_EQ(zk::kit::readSkinSection(reader.reader(), out.size(), back), SectionResult::ok);
    EXPECT_EQ(back, c.package);
    // Every byte a segment loads is where it was, but the section table's
    // offset in the ELF header (which the first segment loads as well).
    std::string loaded = own;
    Ehdr header = headerOf(loaded);
    header.e_shoff = headerOf(out).e_shoff;
    setField(loaded, 0, header);
    for (const Phdr& segment : segmentsOf(own)) {
      EXPECT_EQ(out.compare(segment.p_offset, segment.p_filesz, loaded, segment.p_offset, segment.p_filesz), 0)
          << "segment at " << segment.p_offset;
    }
    // The old package's room is given back, not kept beside the new one.
    const auto expected = static_cast<std::int64_t>(own.size() - old.size() + c.package.size());
    EXPECT_NEAR(static_cast<std::int64_t>(out.size()), expected, 64);
    std::string again;
    ASSERT_EQ(zk::kit::replaceSkinSection(out, c.package, again), SectionResult::ok);
    EXPECT_EQ(again, out);

    // binutils read the same section, and strip keeps it.
    const std::string file = dir.file("program");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << out;
    ASSERT_EQ(zk::test::runProgram({"objcopy", "--dump-section", ".zk_skin=" + dir.file("dumped"), file}), 0);
    EXPECT_EQ(zk::test::readFile(dir.file("dumped")), c.package);
    ASSERT_EQ(zk::test::runProgram({"strip", "-o", dir.file("stripped"), file}), 0);
    EXPECT_EQ(sectionOfFile(dir.file("stripped")), c.package);
  }
  std::string out;
  EXPECT_EQ(zk::kit::replaceSkinSection(own, std::string(zk::kit::kSkinSectionLimit + 1, 'x'), out),
            SectionResult::tooLarge);
}

// A loaded section that starts where the loaded part ends (an empty one)
// belongs to the loaded part: it neither moves nor makes a second
// replacement differ from the first (found by the fuzz target).
TEST(SkinSection, AnEmptyLoadedSectionAtTheEndOfTheLoadedPartStays) {
  std::string own = ownFile();
  std::uint64_t loadedEnd = 0;
  for (const Phdr& segment : segmentsOf(own)) loadedEnd = std::max(loadedEnd, segment.p_offset + segment.p_filesz);
  const size_t data = sectionNamed(own, ".data");
  Shdr section = sectionOf(own, data);
  ASSERT_NE(section.sh_flags & SHF_ALLOC, 0u);
  section.sh_offset = loadedEnd;
  section.sh_size = 0;
  setSection(own, data, section);

  std::string once;
  ASSERT_EQ(zk::kit::replaceSkinSection(own, "PK", once), SectionResult::ok);
  EXPECT_EQ(sectionOf(once, data).sh_offset, loadedEnd);
  std::string twice;
  ASSERT_EQ(zk::kit::replaceSkinSection(once, "PK", twice), SectionResult::ok);
  EXPECT_EQ(twice, once);
}

// The fuzz target's seeds and findings: odd files (empty sections of odd
// alignment, no segments) whose package can be replaced are laid out the
// same by a second replacement.
TEST(SkinSection, OddFilesAreLaidOutTheSameASecondTime) {
  int replaced = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ZK_SKIN_SECTION_CORPUS)) {
    SCOPED_TRACE(entry.path().string());
    const std::string file = zk::test::readFile(entry.path().string());
    std::string once;
    if (zk::kit::replaceSkinSection(file, "PK", once) != SectionResult::ok) continue;
    ++replaced;
    std::string twice;
    ASSERT_EQ(zk::kit::replaceSkinSection(once, "PK", twice), SectionResult::ok);
    EXPECT_EQ(twice, once);
  }
  EXPECT_GE(replaced, 3);
}

TEST(SkinSection, DamagedFilesAreRefusedWithoutAReadBeyondTheirEnd) {
  const std::string own = ownFile();
  const size_t skin = sectionNamed(own, zk::kit::kSkinSectionName);
  using Change = std::function<void(std::string&)>;
  const auto changeSkin = [skin](std::function<void(Shdr&)> change) {
    return [skin, change](std::string& bytes) {
      Shdr section = sectionOf(bytes, skin);
      change(section);
      setSection(bytes, skin, section);
    };
  };
  const auto changeHeader = [](std::function<void(Ehdr&)> change) {
    return [change](std::string& bytes) {
      Ehdr header = headerOf(bytes);
      change(header);
      setField(bytes, 0, header);
    };
  };
  const struct {
    const char* what;
    Change change;
    SectionResult read;
    SectionResult replaced;
  } cases[] = {
      {"a script", [](std::string& b) { b = "#!/bin/sh\necho hello\n"; }, SectionResult::notElf, SectionResult::notElf},
      {"cut inside the ELF header", [](std::string& b) { b.resize(40); }, SectionResult::notElf, SectionResult::notElf},
      {"another ELF class", [](std::string& b) { b[EI_CLASS] = ELFCLASS32; }, SectionResult::notElf,
       SectionResult::notElf},
      {"cut inside its section table", [](std::string& b) { b.resize(headerOf(b).e_shoff + 100); },
       SectionResult::damaged, SectionResult::damaged},
      {"section table beyond the end", changeHeader([&](Ehdr& h) { h.e_shoff = own.size() + 64; }),
       SectionResult::damaged, SectionResult::damaged},
      {"sections of another size", changeHeader([](Ehdr& h) { h.e_shentsize = 32; }), SectionResult::damaged,
       SectionResult::damaged},
      {"a section count beyond reason",
       [](std::string& b) {
         Ehdr header = headerOf(b);
         header.e_shnum = 0; // the count is then the first section's size
         setField(b, 0, header);
         Shdr first = sectionOf(b, 0);
         first.sh_size = std::uint64_t{1} << 40;
         setSection(b, 0, first);
       },
       SectionResult::damaged, SectionResult::damaged},
      {"names table index beyond the sections", changeHeader([](Ehdr& h) { h.e_shstrndx = h.e_shnum + 5; }),
       SectionResult::damaged, SectionResult::damaged},
      {"names table of another type", changeHeader([](Ehdr& h) { h.e_shstrndx = 0; }), SectionResult::damaged,
       SectionResult::damaged},
      {"program headers beyond the end", changeHeader([&](Ehdr& h) { h.e_phoff = own.size() - 8; }),
       SectionResult::damaged, SectionResult::damaged},
      {"a segment beyond the end",
       [&](std::string& b) {
         Phdr first = segmentsOf(b).front();
         first.p_offset = own.size();
         first.p_filesz = 1;
         setField(b, headerOf(b).e_phoff, first);
       },
       SectionResult::damaged, SectionResult::damaged},
      {"the package running past the end", changeSkin([&](Shdr& s) { s.sh_size = own.size(); }), SectionResult::damaged,
       SectionResult::damaged},
      {"the package at an offset beyond the end", changeSkin([&](Shdr& s) { s.sh_offset = ~std::uint64_t{0} - 4; }),
       SectionResult::damaged, SectionResult::damaged},
      {"the package as a section without contents", changeSkin([](Shdr& s) { s.sh_type = SHT_NOBITS; }),
       SectionResult::damaged, SectionResult::damaged},
      {"no section of that name",
       [&](std::string& b) {
         const Shdr names = sectionOf(b, headerOf(b).e_shstrndx);
         b[names.sh_offset + sectionOf(b, skin).sh_name + 1] = 'Z';
       },
       SectionResult::noSection, SectionResult::noSection},
      {"two sections of that name",
       [&](std::string& b) {
         const size_t comment = sectionNamed(b, ".comment");
         Shdr other = sectionOf(b, comment);
         other.sh_name = sectionOf(b, skin).sh_name;
         setSection(b, comment, other);
       },
       SectionResult::noSection, SectionResult::noSection},
      {"the package loaded with the program", changeSkin([](Shdr& s) { s.sh_flags |= SHF_ALLOC; }), SectionResult::ok,
       SectionResult::inSegment},
      {"the package inside a loaded segment", changeSkin([&](Shdr& s) {
         s.sh_offset = segmentsOf(own).front().p_offset;
         s.sh_size = 16;
       }),
       SectionResult::ok, SectionResult::inSegment},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string damaged = own;
    c.change(damaged);
    BoundedReader reader{damaged};
    std::string bytes;
    EXPECT_EQ(zk::kit::readSkinSection(reader.reader(), damaged.size(), bytes), c.read);
    EXPECT_FALSE(reader.readBeyond);
    std::string out = "untouched";
    EXPECT_EQ(zk::kit::replaceSkinSection(damaged, "PK", out), c.replaced);
    if (c.replaced != SectionResult::ok) {
      EXPECT_EQ(out, "untouched");
    }
  }
}

} // namespace
