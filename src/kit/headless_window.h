// A window of the headless host: no display, only the record of what a real
// window would be (bounds, shown, minimised, enabled, title, icon). Painting
// happens on demand (WindowCore::render / renderToPng).
#pragma once

#include "kit/cairo_handles.h"
#include "kit/host.h"

namespace zk::kit {

class HeadlessWindow : public HostWindow {
public:
  HeadlessWindow(WindowCore& core, HostWindow* owner, const WindowOptions& options);

  void show(bool activate) override;
  void hide() override { shown_ = false; }
  bool isShown() const override { return shown_; }
  Rect bounds() const override { return bounds_; }
  void setBounds(const Rect& bounds) override;
  void invalidate(const Rect&) override {}
  void minimize() override { minimized_ = true; }
  void restore() override { minimized_ = false; }
  bool isMinimized() const override { return minimized_; }
  void setEnabled(bool enabled) override { enabled_ = enabled; }
  bool isEnabled() const override { return enabled_; }
  void setTitle(std::string_view title) override { title_ = std::string(title); }
  void setIcon(cairo_surface_t* icon) override { icon_ = retainSurface(icon); }
  void layoutChanged() override {}
  void paintNow() override {}
  void setSysCommandHandler(std::function<void(SysCommand)> handler) override { sysCommand_ = std::move(handler); }

  const std::string& title() const { return title_; }
  bool hasIcon() const { return icon_ != nullptr; }
  bool isActive() const { return active_; }
  bool isTransparent() const { return transparent_; }
  HostWindow* owner() const { return owner_; }
  // As the platform would: a close request, a minimise from the task bar.
  void requestSysCommand(SysCommand command) {
    if (sysCommand_) sysCommand_(command);
  }

private:
  WindowCore& core_;
  HostWindow* owner_;
  Rect bounds_{};
  bool shown_ = false;
  bool active_ = false;
  bool minimized_ = false;
  bool enabled_ = true;
  bool transparent_ = false;
  std::string title_;
  SurfacePtr icon_;
  std::function<void(SysCommand)> sysCommand_;
};

} // namespace zk::kit
