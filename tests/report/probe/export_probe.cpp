// Loads libzendrik-report.so with dlopen, as an outside module would, and
// uses its three exported functions. Started by export_test.cpp.
//
//   export_probe LIBRARY client    null release, one client's query, release
//   export_probe LIBRARY nsislog   two NSISLog calls, then waits to be stopped
//
// Prints what the functions answered, one line each.
#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <thread>

#include "report/i_web_log.h"

using zk::report::IWebLog;

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::printf("dlopen: %s\n", dlerror());
    return 1;
  }
  using Create = IWebLog* (*)();
  using Destroy = void (*)(IWebLog*);
  using Log = int (*)(int, int, int, int);
  const auto create = reinterpret_cast<Create>(dlsym(library, "CreateExportObj"));
  const auto destroy = reinterpret_cast<Destroy>(dlsym(library, "DestroyExportObj"));
  const auto nsisLog = reinterpret_cast<Log>(dlsym(library, "NSISLog"));
  if (create == nullptr || destroy == nullptr || nsisLog == nullptr) {
    std::printf("dlsym failed\n");
    return 1;
  }

  const std::string mode = argv[2];
  if (mode == "client") {
    std::printf("before null\n");
    std::fflush(stdout);
    destroy(nullptr);
    std::printf("after null\n");
    IWebLog* client = create();
    const char* reply = nullptr;
    const int result = client != nullptr ? client->QueryDownloader(&reply, 46, 1033, 102) : -100;
    std::printf("query %d %zu\n", result, reply != nullptr ? std::string(reply).size() : 0);
    std::fflush(stdout);
    destroy(client);
    std::printf("done\n");
    return 0;
  }
  if (mode == "nsislog") {
    const int first = nsisLog(10201, 46, 1033, 102);
    const int second = nsisLog(10202, 46, 1033, 102);
    std::printf("nsislog %d %d\n", first, second);
    std::fflush(stdout);
    // The usage lines go out on threads of their own; the test stops us.
    std::this_thread::sleep_for(std::chrono::seconds(120));
    return 0;
  }
  return 2;
}
