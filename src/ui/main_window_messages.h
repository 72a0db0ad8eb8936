// The window messages the main window understands, posted to it with
// WindowImplBase::postMessage (from any thread) and handled by its message
// hook on the main thread.
#pragma once

#include <cstdint>

#include "kit/window_message.h"

namespace zk::ui {

// A text reload has ended: show "install_setting" and "license_link" again.
inline constexpr uint32_t WM_SHOW_SETTING_LINKS = kit::kUserMessage + 1; // 1025
// The install flow has ended: show, resize to 650 x 360 and centre the window.
inline constexpr uint32_t WM_INSTALL_ENDED = kit::kUserMessage + 2; // 1026
// Yes on a message box about a broken download: delete the downloaded files.
inline constexpr uint32_t WM_CLEAR_DOWNLOAD = kit::kUserMessage + 4; // 1028

static_assert(WM_SHOW_SETTING_LINKS == 1025 && WM_INSTALL_ENDED == 1026 && WM_CLEAR_DOWNLOAD == 1028);

} // namespace zk::ui
