// Opening a web page with the desktop's default handler (the program of the
// setting ZK_URL_OPENER, xdg-open by default), without a shell and without
// waiting for the page.
#pragma once

#include <string>

namespace zk::platform {

// True when the opener was started; whether it shows the page is its matter.
bool openUrl(const std::string& url);

} // namespace zk::platform
