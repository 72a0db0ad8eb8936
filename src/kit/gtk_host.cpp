/*
 * Maps the host interface onto GLib's main loop. Posted tasks wait in a locked queue emptied by
 * one-shot sources, timers are repeating sources that own their callback, and nested loops are
 * further GMainLoops whose state lives in the caller's NestedLoop. Both run and runNested first
 * check whether the end was already requested, so a quit or endNested that comes early is not
 * lost.
 */
#include "kit/gtk_host.h"

#include <gtk/gtk.h>

#include "kit/gtk_folder_chooser.h"
#include "kit/gtk_window.h"
#include "platform/clock.h"

namespace zk::kit {

namespace {

struct TimerData {
  std::function<void()> callback;
};

gboolean onTimer(gpointer data) {
  // Copied: the callback may stop this very timer.
  const auto callback = static_cast<TimerData*>(data)->callback;
  callback();
  // The timer repeats until stopTimer removes its source.
  return G_SOURCE_CONTINUE;
}

// GLib calls this when the timer's source is destroyed, which ends the ownership taken in
// startTimer.
void freeTimer(gpointer data) { delete static_cast<TimerData*>(data); }

} // namespace

std::unique_ptr<GtkHost> GtkHost::create() {
  if (!gtk_init_check(nullptr, nullptr)) return nullptr;
  return std::unique_ptr<GtkHost>(new GtkHost());
}

GtkHost::GtkHost() = default;

GtkHost::~GtkHost() {
  if (mainLoop_) g_main_loop_unref(static_cast<GMainLoop*>(mainLoop_));
}

std::unique_ptr<HostWindow> GtkHost::createWindow(WindowCore& core, HostWindow* owner, const WindowOptions& options) {
  // The cast gives null for a null owner, and the window is then created without one.
  return std::make_unique<GtkWindowHost>(core, dynamic_cast<GtkWindowHost*>(owner), options);
}

void GtkHost::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  // The flag is true while a drain source is pending, so a burst of posts adds one source. With A
  // and B posted, only A adds it; drain takes A and adds the next source for B.
  if (!drainScheduled_) {
    drainScheduled_ = true;
    g_idle_add_full(G_PRIORITY_DEFAULT, &GtkHost::drain, this, nullptr);
  }
}

int GtkHost::drain(void* self) {
  auto* host = static_cast<GtkHost*>(self);
  std::function<void()> task;
  {
    std::lock_guard lock(host->mutex_);
    if (host->tasks_.empty()) {
      host->drainScheduled_ = false;
      return G_SOURCE_REMOVE;
    }
    task = std::move(host->tasks_.front());
    host->tasks_.pop_front();
    // The tasks after this one go through a source of their own, added before
    // this task runs. GLib never enters a source again while it runs, so a
    // task that runs a nested loop (a message box shown for another thread)
    // would otherwise hold up every later task until the box closed.
    if (host->tasks_.empty()) {
      // Cleared under the lock and before the task runs, so a post made by the task itself
      // schedules a new drain.
      host->drainScheduled_ = false;
    } else {
      g_idle_add_full(G_PRIORITY_DEFAULT, &GtkHost::drain, host, nullptr);
    }
  }
  // Runs with the mutex released: a task that calls post() would otherwise lock it twice.
  task();
  return G_SOURCE_REMOVE;
}

int GtkHost::run() {
  if (quit_) return exitCode_;
  auto* loop = g_main_loop_new(nullptr, FALSE);
  mainLoop_ = loop;
  g_main_loop_run(loop);
  // Cleared before the unref, so a later quit() or the destructor does not touch a freed loop.
  mainLoop_ = nullptr;
  g_main_loop_unref(loop);
  return exitCode_;
}

void GtkHost::quit(int code) {
  exitCode_ = code;
  quit_ = true;
  if (mainLoop_) g_main_loop_quit(static_cast<GMainLoop*>(mainLoop_));
}

void GtkHost::runNested(NestedLoop& loop, WindowCore*) {
  // endNested may have come before the loop started; running it now would wait for an end that has
  // already passed.
  if (loop.done) return;
  auto* nested = g_main_loop_new(nullptr, FALSE);
  loop.impl = nested;
  g_main_loop_run(nested);
  loop.impl = nullptr;
  g_main_loop_unref(nested);
}

void GtkHost::endNested(NestedLoop& loop, int result) {
  // Set even without a running loop, since runNested checks it on entry.
  loop.done = true;
  loop.result = result;
  if (loop.impl) g_main_loop_quit(static_cast<GMainLoop*>(loop.impl));
}

Host::TimerId GtkHost::startTimer(uint32_t ms, std::function<void()> callback) {
  const auto interval = platform::clock().realDuration(ms).count();
  // The clock may shorten the period to 0; at least 1 ms is kept so that the timer does not fire
  // on every pass of the loop.
  return g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(std::max<long long>(interval, 1)), onTimer,
                            new TimerData{std::move(callback)}, freeTimer);
}

void GtkHost::stopTimer(TimerId id) { g_source_remove(id); }

std::optional<std::string> GtkHost::chooseFolder(HostWindow* owner, std::string_view initial) {
  auto* window = dynamic_cast<GtkWindowHost*>(owner);
  return chooseFolderWithGtk(window ? window->widget() : nullptr, initial, screenSize());
}

Size GtkHost::screenSize() const {
  // These values stay when there is no display or monitor to ask.
  GdkRectangle area{0, 0, 1024, 768};
  if (GdkDisplay* display = gdk_display_get_default()) {
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    // GDK may report no primary monitor; the first one then serves.
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    if (monitor) gdk_monitor_get_geometry(monitor, &area);
  }
  return {area.width, area.height};
}

void GtkHost::showErrorBox(const std::string& message) {
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "Zendrik Setup");
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

} // namespace zk::kit
