// A GTK module (loaded through GTK_MODULES, as GTK loads any module into a
// program at gtk_init) that looks for the reporting library's three C
// functions in the process it was loaded into, and uses them there. Started
// by one-file-exports inside the one file, which has no
// libzendrik-report.so: the functions must come from the program itself.
//
// Writes to the file named by ZK_EXPORT_MODULE_OUT, one line each:
//   NAME program | NAME elsewhere | NAME missing   where dlsym on the
//                                  program's handle found each function
//   library loaded | no library    whether a libzendrik-report.so is mapped
//   query RESULT SIZE              a client's QueryDownloader (site 4242)
//   nsislog RESULT                 one NSISLog call (operation 10291)
//   done
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <string>

#include "report/i_web_log.h"

using zk::report::IWebLog;

namespace {

// Whether FUNCTION lies in the program's own link map.
const char* whereIs(void* self, void* function) {
  if (function == nullptr) return "missing";
  link_map* program = nullptr;
  if (dlinfo(self, RTLD_DI_LINKMAP, &program) != 0) return "unknown";
  Dl_info info{};
  link_map* owner = nullptr;
  if (dladdr1(function, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0) return "unknown";
  return owner == program ? "program" : "elsewhere";
}

int findLibrary(dl_phdr_info* info, size_t, void* found) {
  if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "libzendrik-report") != nullptr) {
    *static_cast<bool*>(found) = true;
  }
  return 0;
}

} // namespace

extern "C" void gtk_module_init(int*, char***) {
  const char* path = std::getenv("ZK_EXPORT_MODULE_OUT");
  if (path == nullptr) return;
  std::FILE* out = std::fopen(path, "w");
  if (out == nullptr) return;

  void* self = dlopen(nullptr, RTLD_NOW);
  void* create = dlsym(self, "CreateExportObj");
  void* destroy = dlsym(self, "DestroyExportObj");
  void* nsisLog = dlsym(self, "NSISLog");
  std::fprintf(out, "CreateExportObj %s\n", whereIs(self, create));
  std::fprintf(out, "DestroyExportObj %s\n", whereIs(self, destroy));
  std::fprintf(out, "NSISLog %s\n", whereIs(self, nsisLog));
  bool library = false;
  dl_iterate_phdr(findLibrary, &library);
  std::fprintf(out, "%s\n", library ? "library loaded" : "no library");

  if (create != nullptr && destroy != nullptr && nsisLog != nullptr) {
    using Create = IWebLog* (*)();
    using Destroy = void (*)(IWebLog*);
    using Log = int (*)(int, int, int, int);
    IWebLog* client = reinterpret_cast<Create>(create)();
    const char* reply = nullptr;
    const int result = client != nullptr ? client->QueryDownloader(&reply, 46, 1033, 4242) : -100;
    std::fprintf(out, "query %d %zu\n", result, reply != nullptr ? std::strlen(reply) : 0);
    reinterpret_cast<Destroy>(destroy)(client);
    std::fprintf(out, "nsislog %d\n", reinterpret_cast<Log>(nsisLog)(10291, 46, 1033, 102));
  }
  std::fprintf(out, "done\n");
  std::fclose(out);
}
