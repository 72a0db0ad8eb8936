#include "kit/embedded_package.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/auxv.h>
#include <unistd.h>

#include "kit/skin_package.h"
#include "kit/skin_section.h"

extern "C" {
extern const unsigned char zk_skin_section_linked[];
}

namespace zk::kit {

namespace {

// Takes the object that holds the section into every program that reads it.
[[gnu::used]] const void* const kSectionObject = zk_skin_section_linked;

// The program's own file when /proc is not mounted (a fresh root, a
// chroot): the path execve was given, made absolute against the working
// folder of the start, before anything can change it.
const std::string& startPath() {
  static const std::string path = [] {
    const auto* given = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
    if (given == nullptr || *given == '\0') return std::string();
    if (*given == '/') return std::string(given);
    char folder[4096];
    if (::getcwd(folder, sizeof folder) == nullptr) return std::string();
    return std::string(folder) + "/" + given;
  }();
  return path;
}
[[maybe_unused]] const bool kStartPathTaken = !startPath().empty();

// The file's own name for messages: /proc/self/exe names no file a user knows.
std::string nameOf(const char* source) {
  char target[4096];
  const ssize_t length = ::readlink(source, target, sizeof target);
  return length > 0 && static_cast<size_t>(length) < sizeof target ? std::string(target, static_cast<size_t>(length))
                                                                   : std::string(source);
}

struct Embedded {
  std::string bytes;
  std::string problem;
};

const Embedded& embedded() {
  static const Embedded* read = [] {
    auto* made = new Embedded();
    const char* source = "/proc/self/exe";
    int fd = ::open(source, O_RDONLY | O_CLOEXEC);
    if (fd < 0 && !startPath().empty()) {
      source = startPath().c_str();
      fd = ::open(source, O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
      made->problem = std::string("the program's own file cannot be opened (") + std::strerror(errno) + ")";
      return made;
    }
    const SectionResult result = readSkinSection(fd, made->bytes);
    ::close(fd);
    if (result != SectionResult::ok) made->problem = nameOf(source) + ": " + describe(result);
    return made;
  }();
  return *read;
}

} // namespace

std::string_view embeddedSkinBytes() { return embedded().bytes; }

const SkinPackage& embeddedSkinPackage() {
  // Never deleted, so references to it stay valid even while other statics are destroyed at exit.
  static const SkinPackage* package = [] {
    auto* opened = new SkinPackage();
    const std::string_view bytes = embeddedSkinBytes();
    opened->openMemory(bytes.data(), bytes.size());
    return opened;
  }();
  return *package;
}

std::string embeddedSkinProblem() {
  if (!embedded().problem.empty()) return embedded().problem;
  if (!embeddedSkinPackage().isOpen())
    return "the skin package in the program's own file is not a readable ZIP archive";
  return {};
}

} // namespace zk::kit
