// libcurl's process-wide initialisation, done once before the first handle.
#pragma once

namespace zk::report {

void initCurlOnce();

} // namespace zk::report
