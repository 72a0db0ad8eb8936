#include "kit/skin_section.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zk::kit {

namespace {

using Ehdr = ElfW(Ehdr);
using Phdr = ElfW(Phdr);
using Shdr = ElfW(Shdr);

constexpr unsigned char kNativeClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kNativeData = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

// Far more than a linked program has; counts beyond them are damage.
constexpr std::uint64_t kSectionCountLimit = 1 << 16;
constexpr std::uint64_t kNameTableLimit = 1 << 20;
constexpr std::uint64_t kAlignmentLimit = 1 << 16;

// Whether [offset, offset + size) lies within a file of fileSize bytes.
bool within(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
  return offset <= fileSize && size <= fileSize - offset;
}

bool hasContents(const Shdr& section) { return section.sh_type != SHT_NULL && section.sh_type != SHT_NOBITS; }

struct Layout {
  Ehdr header{};
  std::vector<Phdr> segments;
  std::vector<Shdr> sections;
  std::size_t skin = 0; // index of the skin section
};

SectionResult parse(const ReadAt& readAt, std::uint64_t fileSize, Layout& layout) {
  Ehdr& header = layout.header;
  if (fileSize < sizeof header) return SectionResult::notElf;
  if (!readAt(0, sizeof header, &header)) return SectionResult::unreadable;
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != kNativeClass ||
      header.e_ident[EI_DATA] != kNativeData || header.e_ident[EI_VERSION] != EV_CURRENT)
    return SectionResult::notElf;

  // Program headers (an extended count, PN_XNUM, is no program's).
  if (header.e_phnum > 0) {
    if (header.e_phentsize != sizeof(Phdr) || header.e_phnum == PN_XNUM ||
        !within(header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(Phdr), fileSize))
      return SectionResult::damaged;
    layout.segments.resize(header.e_phnum);
    if (!readAt(header.e_phoff, layout.segments.size() * sizeof(Phdr), layout.segments.data()))
      return SectionResult::unreadable;
    for (const Phdr& segment : layout.segments) {
      if (!within(segment.p_offset, segment.p_filesz, fileSize)) return SectionResult::damaged;
    }
  }

  // Section headers; with 0 in e_shnum (or SHN_XINDEX in e_shstrndx) the
  // first header carries the count (or the name table's index).
  if (header.e_shoff == 0) return SectionResult::noSection;
  if (header.e_shentsize != sizeof(Shdr) || !within(header.e_shoff, sizeof(Shdr), fileSize))
    return SectionResult::damaged;
  Shdr first{};
  if (!readAt(header.e_shoff, sizeof first, &first)) return SectionResult::unreadable;
  const std::uint64_t count = header.e_shnum != 0 ? header.e_shnum : first.sh_size;
  const std::uint64_t namesIndex = header.e_shstrndx != SHN_XINDEX ? header.e_shstrndx : first.sh_link;
  if (count == 0 || count > kSectionCountLimit || !within(header.e_shoff, count * sizeof(Shdr), fileSize))
    return SectionResult::damaged;
  layout.sections.resize(count);
  if (!readAt(header.e_shoff, count * sizeof(Shdr), layout.sections.data())) return SectionResult::unreadable;
  for (const Shdr& section : layout.sections) {
    if (hasContents(section) && !within(section.sh_offset, section.sh_size, fileSize)) return SectionResult::damaged;
  }

  if (namesIndex >= count) return SectionResult::damaged;
  const Shdr& nameTable = layout.sections[namesIndex];
  if (nameTable.sh_type != SHT_STRTAB || nameTable.sh_size > kNameTableLimit) return SectionResult::damaged;
  std::string names(nameTable.sh_size, '\0');
  if (!readAt(nameTable.sh_offset, names.size(), names.data())) return SectionResult::unreadable;

  bool found = false;
  for (std::size_t i = 0; i < layout.sections.size(); ++i) {
    const std::uint64_t at = layout.sections[i].sh_name;
    if (at >= names.size()) continue;
    const std::string_view name(names.data() + at, ::strnlen(names.data() + at, names.size() - at));
    if (name != kSkinSectionName) continue;
    // Two would leave open which one the program reads.
    if (found) return SectionResult::noSection;
    found = true;
    layout.skin = i;
  }
  if (!found) return SectionResult::noSection;
  const Shdr& skin = layout.sections[layout.skin];
  if (skin.sh_type != SHT_PROGBITS) return SectionResult::damaged;
  if (skin.sh_size > kSkinSectionLimit) return SectionResult::tooLarge;
  return SectionResult::ok;
}

ReadAt memoryReader(std::string_view bytes) {
  return [bytes](std::uint64_t offset, std::size_t size, void* into) {
    if (!within(offset, size, bytes.size())) return false;
    std::memcpy(into, bytes.data() + offset, size);
    return true;
  };
}

bool overlapsSegment(const Layout& layout, const Shdr& section) {
  for (const Phdr& segment : layout.segments) {
    if (segment.p_filesz > 0 && section.sh_offset < segment.p_offset + segment.p_filesz &&
        segment.p_offset < section.sh_offset + section.sh_size)
      return true;
  }
  return false;
}

} // namespace

const char* describe(SectionResult result) {
  switch (result) {
  case SectionResult::ok: return "ok";
  case SectionResult::unreadable: return "cannot be read";
  case SectionResult::notElf: return "not an ELF executable of this kind of machine";
  case SectionResult::damaged: return "damaged ELF headers";
  case SectionResult::noSection: return "no skin package section (.zk_skin) in it";
  case SectionResult::inSegment: return "its skin package section is loaded with the program and cannot be replaced";
  case SectionResult::tooLarge: return "skin package larger than 64 MiB";
  }
  return "unknown";
}

SectionResult readSkinSection(const ReadAt& readAt, std::uint64_t fileSize, std::string& bytes) {
  Layout layout;
  const SectionResult parsed = parse(readAt, fileSize, layout);
  if (parsed != SectionResult::ok) return parsed;
  const Shdr& skin = layout.sections[layout.skin];
  std::string read(skin.sh_size, '\0');
  if (!readAt(skin.sh_offset, read.size(), read.data())) return SectionResult::unreadable;
  bytes = std::move(read);
  return SectionResult::ok;
}

SectionResult readSkinSection(int fd, std::string& bytes) {
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return SectionResult::unreadable;
  const ReadAt readFile = [fd](std::uint64_t offset, std::size_t size, void* into) {
    auto* at = static_cast<char*>(into);
    while (size > 0) {
      const ssize_t got = ::pread(fd, at, size, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      at += got;
      size -= static_cast<std::size_t>(got);
      offset += static_cast<std::uint64_t>(got);
    }
    return true;
  };
  return readSkinSection(readFile, static_cast<std::uint64_t>(status.st_size), bytes);
}

SectionResult replaceSkinSection(std::string_view elf, std::string_view package, std::string& out) {
  if (package.size() > kSkinSectionLimit) return SectionResult::tooLarge;
  Layout layout;
  const SectionResult parsed = parse(memoryReader(elf), elf.size(), layout);
  if (parsed != SectionResult::ok) return parsed;
  const std::vector<Shdr>& sections = layout.sections;
  if ((sections[layout.skin].sh_flags & SHF_ALLOC) != 0 || overlapsSegment(layout, sections[layout.skin]))
    return SectionResult::inSegment;

  // The part that stays: the headers the loader reads, what the segments
  // load, and every section that is loaded or lies inside a segment.
  const auto movable = [&](std::size_t i) {
    return i == layout.skin || ((sections[i].sh_flags & SHF_ALLOC) == 0 && !overlapsSegment(layout, sections[i]));
  };
  std::uint64_t fixedEnd = sizeof(Ehdr);
  if (!layout.segments.empty())
    fixedEnd = std::max<std::uint64_t>(fixedEnd, layout.header.e_phoff + layout.segments.size() * sizeof(Phdr));
  for (const Phdr& segment : layout.segments) fixedEnd = std::max(fixedEnd, segment.p_offset + segment.p_filesz);
  for (std::size_t i = 0; i < sections.size(); ++i) {
    if (hasContents(sections[i]) && !movable(i))
      fixedEnd = std::max(fixedEnd, sections[i].sh_offset + sections[i].sh_size);
  }
  // A section that begins inside that part stays with it, and one that runs
  // past its end takes the end along.
  for (bool grew = true; grew;) {
    grew = false;
    for (std::size_t i = 0; i < sections.size(); ++i) {
      const Shdr& section = sections[i];
      if (i == layout.skin || !hasContents(section) || section.sh_offset >= fixedEnd) continue;
      if (section.sh_offset + section.sh_size > fixedEnd) {
        fixedEnd = section.sh_offset + section.sh_size;
        grew = true;
      }
    }
  }

  // The rest is laid out again in file order, the new package in the old
  // one's place; the section table goes last.
  std::vector<std::size_t> tail;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    if (i == layout.skin || (movable(i) && hasContents(sections[i]) && sections[i].sh_offset >= fixedEnd))
      tail.push_back(i);
  }
  // An empty section takes no room and no alignment: it goes where the
  // next byte would, before a section that starts there, so that a second
  // replacement lays the file out as the first did.
  const auto contentSize = [&](std::size_t i) { return i == layout.skin ? package.size() : sections[i].sh_size; };
  std::stable_sort(tail.begin(), tail.end(), [&](std::size_t a, std::size_t b) {
    if (sections[a].sh_offset != sections[b].sh_offset) return sections[a].sh_offset < sections[b].sh_offset;
    return sections[a].sh_size == 0 && sections[b].sh_size != 0;
  });
  std::string written(elf.substr(0, fixedEnd));
  std::vector<Shdr> placed = sections;
  const auto padTo = [&written](std::uint64_t alignment) {
    if (alignment > 1) written.append((alignment - written.size() % alignment) % alignment, '\0');
  };
  for (const std::size_t i : tail) {
    if (sections[i].sh_addralign > kAlignmentLimit) return SectionResult::damaged;
    if (contentSize(i) > 0) padTo(sections[i].sh_addralign);
    placed[i].sh_offset = written.size();
    if (i == layout.skin) {
      written.append(package);
      placed[i].sh_size = package.size();
    } else {
      written.append(elf.substr(sections[i].sh_offset, sections[i].sh_size));
    }
  }
  padTo(alignof(Shdr));
  Ehdr header = layout.header;
  header.e_shoff = written.size();
  written.append(reinterpret_cast<const char*>(placed.data()), placed.size() * sizeof(Shdr));
  std::memcpy(written.data(), &header, sizeof header);

  // The result is read back as the program will read it.
  std::string back;
  if (readSkinSection(memoryReader(written), written.size(), back) != SectionResult::ok || back != package)
    return SectionResult::damaged;
  out = std::move(written);
  return SectionResult::ok;
}

} // namespace zk::kit
