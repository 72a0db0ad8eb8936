// The exported reporting interface of libzendrik-report.so: three C functions
// under their plain names, so that any module can obtain a web-log client and
// post a usage line without knowing the client's layout.
//
// Ownership: an object from CreateExportObj belongs to the caller until it
// hands it to DestroyExportObj, the only way to release it (it is freed
// where it was allocated).
//
// Threads: all three may be called from any thread; one client is used by
// one thread at a time.
#pragma once

#include "report/i_web_log.h"

extern "C" {

// A new web-log client in its initial state; null when it cannot be made.
zk::report::IWebLog* CreateExportObj();

// Releases a client from CreateExportObj: prints a line of 35 zeros to
// standard output, then frees it. Null does nothing and prints nothing.
void DestroyExportObj(zk::report::IWebLog* object);

// Posts one usage line (AddUserLog with result 1) on a thread of its own,
// after identifying the user, and returns 0 at once. Each call has its own
// client and its own copy of the four values; nothing reports the outcome.
int NSISLog(int opId, int softwareId, int languageId, int siteId);

} // extern "C"
