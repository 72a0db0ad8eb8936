// libcurl's process-wide initialisation. It must run once before the first
// handle of the process, on whichever thread comes first; every owner in this
// folder calls it, so no user has to.
//
// Threads: any; the first call initialises, later ones return at once.
#pragma once

namespace zk::net {

void globalInit();

} // namespace zk::net
