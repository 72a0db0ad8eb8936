// A real top-level window for a WindowCore: undecorated, a drawing area
// painted by the core, native entries over the Edit controls, input handed
// to the core. A press in the caption area moves the window with the
// pointer (this works without a window manager, as under Xvfb). A
// transparent window gets an RGBA visual; without a compositor it is cut to
// its painted pixels with a shape mask instead. The drawing area's
// accessible object holds the core's controls (accessible_atk.h); a window
// with an owner is read as a dialog named by its first text.
//
// Threads: main thread only.
#pragma once

#include <gtk/gtk.h>
#include <map>
#include <memory>

#include "kit/cairo_handles.h"
#include "kit/host.h"
#include "kit/smooth_scroll.h"

namespace zk::kit {

class Edit;
class GtkNativeEdit;

class GtkWindowHost : public HostWindow {
public:
  GtkWindowHost(WindowCore& core, GtkWindowHost* owner, const WindowOptions& options);
  ~GtkWindowHost() override;

  void show(bool activate) override;
  void hide() override;
  bool isShown() const override;
  Rect bounds() const override { return bounds_; }
  void setBounds(const Rect& bounds) override;
  void invalidate(const Rect& rect) override;
  void minimize() override;
  void restore() override;
  bool isMinimized() const override { return minimized_; }
  void setEnabled(bool enabled) override;
  bool isEnabled() const override { return enabled_; }
  void setTitle(std::string_view title) override;
  void setIcon(cairo_surface_t* icon) override;
  void layoutChanged() override;
  void paintNow() override;
  void setSysCommandHandler(std::function<void(SysCommand)> handler) override { sysCommand_ = std::move(handler); }

  GtkWidget* widget() const { return window_; }

private:
  static gboolean onDraw(GtkWidget*, cairo_t* cr, gpointer self);
  static gboolean onPress(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean onRelease(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean onMotion(GtkWidget*, GdkEventMotion* event, gpointer self);
  static gboolean onLeave(GtkWidget*, GdkEventCrossing* event, gpointer self);
  static gboolean onScroll(GtkWidget*, GdkEventScroll* event, gpointer self);
  static gboolean onKey(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean onState(GtkWidget*, GdkEventWindowState* event, gpointer self);
  void updateShape(cairo_surface_t* painted);
  // Gives the window the shape of region, which it takes over; the same
  // shape again changes nothing.
  void setShape(cairo_region_t* region);

  WindowCore& core_;
  GtkWidget* window_;
  GtkWidget* fixed_;
  GtkWidget* area_;
  bool transparent_;
  // A window over another: a box that asks something.
  bool dialog_;
  Rect bounds_{};
  bool enabled_ = true;
  bool minimized_ = false;
  bool dragging_ = false;
  Point dragPointer_{};
  Point dragOrigin_{};
  cairo_region_t* shape_ = nullptr;
  SmoothScroll smoothScroll_;
  std::map<Edit*, std::unique_ptr<GtkNativeEdit>> edits_;
  std::function<void(SysCommand)> sysCommand_;
};

} // namespace zk::kit
