#include "kit/gtk_window.h"

#include "kit/accessible_atk.h"
#include "kit/accessible_model.h"
#include "kit/edit.h"
#include "kit/gtk_native_edit.h"
#include "kit/window_core.h"

namespace zk::kit {

namespace {

MouseButton buttonOf(guint button) {
  return button == 3 ? MouseButton::right : button == 2 ? MouseButton::middle : MouseButton::left;
}

Point pointOf(double x, double y) { return {static_cast<int>(x), static_cast<int>(y)}; }

} // namespace

GtkWindowHost::GtkWindowHost(WindowCore& core, GtkWindowHost* owner, const WindowOptions& options)
    : core_(core), window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)), fixed_(gtk_fixed_new()),
      area_(accessibleCanvasNew(core)), transparent_(options.transparent), dialog_(owner != nullptr) {
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_title(window, options.title.c_str());
  if (owner) {
    gtk_window_set_transient_for(window, GTK_WINDOW(owner->widget()));
    // A window over another is a box that asks something: readers say so.
    atk_object_set_role(gtk_widget_get_accessible(window_), ATK_ROLE_DIALOG);
  }
  gtk_widget_set_app_paintable(window_, TRUE);
  if (transparent_) {
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window_))) {
      gtk_widget_set_visual(window_, visual);
    }
  }
  gtk_container_add(GTK_CONTAINER(window_), fixed_);
  gtk_fixed_put(GTK_FIXED(fixed_), area_, 0, 0);
  gtk_widget_set_can_focus(area_, TRUE);
  gtk_widget_add_events(area_, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                   GDK_LEAVE_NOTIFY_MASK | GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK);
  g_signal_connect(area_, "draw", G_CALLBACK(onDraw), this);
  g_signal_connect(area_, "button-press-event", G_CALLBACK(onPress), this);
  g_signal_connect(area_, "button-release-event", G_CALLBACK(onRelease), this);
  g_signal_connect(area_, "motion-notify-event", G_CALLBACK(onMotion), this);
  g_signal_connect(area_, "leave-notify-event", G_CALLBACK(onLeave), this);
  g_signal_connect(area_, "scroll-event", G_CALLBACK(onScroll), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(onKey), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(onDelete), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(onState), this);
  gtk_widget_show(fixed_);
  gtk_widget_show(area_);
}

GtkWindowHost::~GtkWindowHost() {
  edits_.clear();
  accessibleCanvasDetach(area_);
  g_signal_handlers_disconnect_by_data(area_, this);
  g_signal_handlers_disconnect_by_data(window_, this);
  gtk_widget_destroy(window_);
  if (shape_) cairo_region_destroy(shape_);
}

void GtkWindowHost::show(bool activate) {
  layoutChanged();
  gtk_widget_show(window_);
  gtk_window_move(GTK_WINDOW(window_), bounds_.left, bounds_.top);
  if (activate) gtk_window_present(GTK_WINDOW(window_));
  minimized_ = false;
}

void GtkWindowHost::hide() { gtk_widget_hide(window_); }

bool GtkWindowHost::isShown() const { return gtk_widget_get_visible(window_); }

void GtkWindowHost::setBounds(const Rect& bounds) {
  bounds_ = bounds;
  gtk_widget_set_size_request(area_, bounds.width(), bounds.height());
  gtk_window_resize(GTK_WINDOW(window_), std::max(bounds.width(), 1), std::max(bounds.height(), 1));
  gtk_window_move(GTK_WINDOW(window_), bounds.left, bounds.top);
  core_.setClientSize({bounds.width(), bounds.height()});
  // An opaque window with round corners loses the pixels outside them; a
  // transparent one takes its shape from what it paints.
  if (!transparent_ && !core_.roundedOutline().empty()) {
    cairo_region_t* region = cairo_region_create();
    for (const Rect& band : core_.roundedOutline()) {
      const cairo_rectangle_int_t r{band.left, band.top, band.width(), band.height()};
      cairo_region_union_rectangle(region, &r);
    }
    setShape(region);
  }
  // Native fields that the new size cuts off must go, or they would hold
  // the window open at its old size.
  layoutChanged();
}

void GtkWindowHost::invalidate(const Rect& rect) {
  gtk_widget_queue_draw_area(area_, rect.left, rect.top, rect.width(), rect.height());
  accessibleCanvasChanged(area_);
}

void GtkWindowHost::minimize() {
  gtk_window_iconify(GTK_WINDOW(window_));
  // Without a window manager nothing reports the state back.
  minimized_ = true;
}

void GtkWindowHost::restore() {
  gtk_window_deiconify(GTK_WINDOW(window_));
  minimized_ = false;
}

void GtkWindowHost::setEnabled(bool enabled) {
  // A disabled window drops the pointer's release, so a press in progress
  // ends here; it would otherwise stay pushed (or keep dragging a scroll
  // bar) after the window is enabled again.
  if (enabled_ && !enabled) core_.cancelPress();
  enabled_ = enabled;
  for (auto& [edit, native] : edits_) gtk_widget_set_sensitive(native->widget(), enabled);
}

void GtkWindowHost::setTitle(std::string_view title) {
  gtk_window_set_title(GTK_WINDOW(window_), std::string(title).c_str());
}

void GtkWindowHost::setIcon(cairo_surface_t* icon) {
  const int width = cairo_image_surface_get_width(icon);
  const int height = cairo_image_surface_get_height(icon);
  if (GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(icon, 0, 0, width, height)) {
    gtk_window_set_icon(GTK_WINDOW(window_), pixbuf);
    g_object_unref(pixbuf);
  }
}

void GtkWindowHost::layoutChanged() {
  core_.forEachControl([this](Control& control) {
    auto* edit = dynamic_cast<Edit*>(&control);
    if (!edit) return;
    auto& native = edits_[edit];
    if (!native) native = std::make_unique<GtkNativeEdit>(*edit, fixed_);
    // A field only partly inside the client area is hidden: a native field
    // cannot be clipped, and one outside would make the window grow.
    const Rect client = Rect::fromSize(0, 0, core_.clientSize().width, core_.clientSize().height);
    const Rect rect = edit->nativeRect();
    const bool inside = rect.intersected(client) == rect;
    native->place(rect, edit->isVisibleInTree() && inside);
    // The field is the accessible object of the Edit: it takes its name
    // (named while it shows; a hidden one keeps the name it had).
    if (!core_.isOnScreen(*edit)) return;
    const std::string name = accessibleName(core_, {edit});
    AtkObject* accessible = gtk_widget_get_accessible(native->widget());
    const char* was = atk_object_get_name(accessible);
    if (name != (was ? was : "")) atk_object_set_name(accessible, name.c_str());
  });
  // A box is named by what it says (its first text), not by its title.
  if (dialog_) {
    for (const AccessibleNode& node : accessibleChildren(core_, std::nullopt)) {
      if (accessibleRole(node) != AccessibleRole::label) continue;
      const std::string text = accessibleText(node);
      AtkObject* accessible = gtk_widget_get_accessible(window_);
      const char* was = atk_object_get_name(accessible);
      if (text != (was ? was : "")) atk_object_set_name(accessible, text.c_str());
      break;
    }
  }
  accessibleCanvasChanged(area_);
}

void GtkWindowHost::paintNow() {
  if (GdkWindow* window = gtk_widget_get_window(area_)) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_updates(window, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
}

gboolean GtkWindowHost::onDraw(GtkWidget*, cairo_t* cr, gpointer self) {
  auto* host = static_cast<GtkWindowHost*>(self);
  GdkRectangle clip;
  if (!gdk_cairo_get_clip_rectangle(cr, &clip)) return TRUE;
  const Rect dirty = Rect::fromSize(clip.x, clip.y, clip.width, clip.height);
  if (host->transparent_ && !gdk_screen_is_composited(gtk_widget_get_screen(host->window_))) {
    // No compositor: paint the whole window once more and cut it to the
    // pixels that are not transparent.
    SurfacePtr painted = host->core_.render();
    host->updateShape(painted.get());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, painted.get(), 0, 0);
    cairo_paint(cr);
    return TRUE;
  }
  if (host->transparent_) {
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  }
  host->core_.paint(cr, dirty);
  return TRUE;
}

void GtkWindowHost::updateShape(cairo_surface_t* painted) { setShape(gdk_cairo_region_create_from_surface(painted)); }

void GtkWindowHost::setShape(cairo_region_t* region) {
  if (shape_ && cairo_region_equal(shape_, region)) {
    cairo_region_destroy(region);
    return;
  }
  if (shape_) cairo_region_destroy(shape_);
  shape_ = region;
  gtk_widget_shape_combine_region(window_, shape_);
}

gboolean GtkWindowHost::onPress(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* host = static_cast<GtkWindowHost*>(self);
  if (!host->enabled_ || event->type != GDK_BUTTON_PRESS) return TRUE;
  gtk_widget_grab_focus(host->area_);
  const Point p = pointOf(event->x, event->y);
  if (event->button == 1 && host->core_.startsCaptionDrag(p)) {
    host->dragging_ = true;
    host->dragPointer_ = pointOf(event->x_root, event->y_root);
    host->dragOrigin_ = {host->bounds_.left, host->bounds_.top};
    return TRUE;
  }
  host->core_.mousePress(p, buttonOf(event->button));
  return TRUE;
}

gboolean GtkWindowHost::onRelease(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* host = static_cast<GtkWindowHost*>(self);
  if (host->dragging_) {
    host->dragging_ = false;
    return TRUE;
  }
  if (!host->enabled_) return TRUE;
  host->core_.mouseRelease(pointOf(event->x, event->y), buttonOf(event->button));
  return TRUE;
}

gboolean GtkWindowHost::onMotion(GtkWidget*, GdkEventMotion* event, gpointer self) {
  auto* host = static_cast<GtkWindowHost*>(self);
  if (host->dragging_) {
    const int x = host->dragOrigin_.x + static_cast<int>(event->x_root) - host->dragPointer_.x;
    const int y = host->dragOrigin_.y + static_cast<int>(event->y_root) - host->dragPointer_.y;
    host->bounds_ = Rect::fromSize(x, y, host->bounds_.width(), host->bounds_.height());
    gtk_window_move(GTK_WINDOW(host->window_), x, y);
    return TRUE;
  }
  if (!host->enabled_) return TRUE;
  host->core_.mouseMove(pointOf(event->x, event->y));
  return TRUE;
}

gboolean GtkWindowHost::onLeave(GtkWidget*, GdkEventCrossing*, gpointer self) {
  static_cast<GtkWindowHost*>(self)->core_.mouseLeave();
  return TRUE;
}

gboolean GtkWindowHost::onScroll(GtkWidget*, GdkEventScroll* event, gpointer self) {
  auto* host = static_cast<GtkWindowHost*>(self);
  if (!host->enabled_) return TRUE;
  int steps = 0;
  if (event->direction == GDK_SCROLL_UP) steps = -1;
  if (event->direction == GDK_SCROLL_DOWN) steps = 1;
  if (event->direction == GDK_SCROLL_SMOOTH) steps = host->smoothScroll_.add(event->delta_y);
  if (steps != 0) host->core_.wheel(pointOf(event->x, event->y), steps);
  return TRUE;
}

gboolean GtkWindowHost::onKey(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* host = static_cast<GtkWindowHost*>(self);
  if (!host->enabled_) return TRUE;
  // Keys for a native entry are the entry's.
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(host->window_));
  const bool tab = event->keyval == GDK_KEY_Tab || event->keyval == GDK_KEY_ISO_Left_Tab;
  if (focus && GTK_IS_ENTRY(focus)) {
    if (!tab) return FALSE;
    // Tab leaves the field for the next control of the window's own order.
    gtk_widget_grab_focus(host->area_);
  }
  if ((event->state & GDK_MOD1_MASK) && event->keyval == GDK_KEY_F4) {
    if (host->sysCommand_) host->sysCommand_(SysCommand::close);
    return TRUE;
  }
  const gunichar c = gdk_keyval_to_unicode(event->keyval);
  char text[8] = {};
  if (c >= 0x20) g_unichar_to_utf8(c, text);
  return host->core_.key(event->keyval, text) ? TRUE : FALSE;
}

gboolean GtkWindowHost::onDelete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* host = static_cast<GtkWindowHost*>(self);
  // A window under a modal box is disabled: the window manager's close goes
  // the way of every other input and leaves the box to answer first.
  if (!host->enabled_) return TRUE;
  if (host->sysCommand_) host->sysCommand_(SysCommand::close);
  return TRUE;
}

gboolean GtkWindowHost::onState(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  static_cast<GtkWindowHost*>(self)->minimized_ = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  return FALSE;
}

} // namespace zk::kit
