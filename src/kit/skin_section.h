// The skin package's place in an executable: an ELF section of its own,
// ".zk_skin", that no segment loads (not allocated). The program reads it
// from its own file at start-up; a maker's tool gives a built file another
// package of any size without relinking, since nothing but the section
// table points at a section that is not loaded.
//
// Both directions read the file's headers through the same bounded,
// checked parse: the file comes from outside (a maker's download, a file
// replaced on disk), so every offset, size and count is checked against the
// file's size before it is used, and a damaged file gives a result, never a
// read beyond it. Files of the program's own ELF class and byte order are
// read (64-bit little-endian on x86-64 and arm64).
//
// Threads: any; nothing is shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zk::kit {

inline constexpr const char* kSkinSectionName = ".zk_skin";

// A package is a few megabytes; a section beyond this is refused unread.
inline constexpr std::uint64_t kSkinSectionLimit = 64ull * 1024 * 1024;

enum class SectionResult {
  ok = 0,
  unreadable, // the file cannot be opened or read
  notElf,     // no ELF file of the program's class and byte order
  damaged,    // headers that point outside the file or contradict each other
  noSection,  // no section .zk_skin (or more than one)
  inSegment,  // the section is loaded with the program: it cannot be replaced
  tooLarge,   // the section or the new package exceeds kSkinSectionLimit
};

const char* describe(SectionResult result);

// Reads size bytes at offset into into; false when they cannot all be read.
using ReadAt = std::function<bool(std::uint64_t offset, std::size_t size, void* into)>;

// The contents of the skin section of the ELF file of fileSize bytes that
// readAt reads.
SectionResult readSkinSection(const ReadAt& readAt, std::uint64_t fileSize, std::string& bytes);

// The same for an open file.
SectionResult readSkinSection(int fd, std::string& bytes);

// out: the file elf with package as its skin section's contents. Everything
// that segments load stays byte for byte where it is; the sections that are
// not loaded follow it in their order, then the section table.
SectionResult replaceSkinSection(std::string_view elf, std::string_view package, std::string& out);

} // namespace zk::kit
