/*
 * Keeps window state as plain fields; only a change of bounds reaches further, handing the core
 * its new client size.
 */
#include "kit/headless_window.h"

#include "kit/window_core.h"

namespace zk::kit {

HeadlessWindow::HeadlessWindow(WindowCore& core, HostWindow* owner, const WindowOptions& options)
    : core_(core), owner_(owner), transparent_(options.transparent), title_(options.title) {}

void HeadlessWindow::show(bool activate) {
  shown_ = true;
  minimized_ = false;
  // Showing without activation leaves an earlier active_ as it was.
  if (activate) active_ = true;
}

void HeadlessWindow::setBounds(const Rect& bounds) {
  bounds_ = bounds;
  core_.setClientSize({bounds.width(), bounds.height()});
}

} // namespace zk::kit
