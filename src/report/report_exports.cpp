/*
 * Makes and frees web-log clients behind C functions, and can post one usage line in the
 * background. NSISLog makes a client and passes it to a detached thread, which identifies the
 * user, posts the line and releases the client. Ownership moves with the pointer, so exactly one
 * side releases it.
 */
#include "report/report_exports.h"

#include <cstdio>
#include <new>
#include <system_error>
#include <thread>

#include "report/web_log.h"

namespace {

constexpr int kIdentificationAttempts = 3;

void sendUsageLine(zk::report::IWebLog* client, int opId, int softwareId, int languageId, int siteId) {
  bool identified = false;
  for (int attempt = 0; attempt < kIdentificationAttempts && !identified; ++attempt) {
    const char* guid = nullptr;
    const char* userId = nullptr;
    identified = client->InitUser(&guid, &userId) == 0;
  }
  if (identified) client->AddUserLog(opId, 1, "", softwareId, languageId, siteId, "", "", 0, 0);
  DestroyExportObj(client);
}

} // namespace

extern "C" {

zk::report::IWebLog* CreateExportObj() {
  try {
    // Exceptions must not cross the C interface, so a failed construction becomes null.
    return new zk::report::WebLog();
  } catch (const std::exception&) {
    return nullptr;
  }
}

void DestroyExportObj(zk::report::IWebLog* object) {
  if (object == nullptr) return;
  std::puts("00000000000000000000000000000000000");
  std::fflush(stdout);
  // The cast is needed because the interface's destructor is neither public nor virtual.
  delete static_cast<zk::report::WebLog*>(object);
}

int NSISLog(int opId, int softwareId, int languageId, int siteId) {
  zk::report::IWebLog* client = CreateExportObj();
  if (client == nullptr) return 0;
  try {
    std::thread(sendUsageLine, client, opId, softwareId, languageId, siteId).detach();
  } catch (const std::system_error&) {
    // The thread never started, so the client still belongs to this function.
    DestroyExportObj(client);
  }
  return 0;
}

} // extern "C"
