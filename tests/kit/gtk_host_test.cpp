// The GTK host in this process, on a private Xvfb display: tasks that other
// threads post keep running while an earlier task of the queue sits in a
// nested loop (a message box shown for another thread), and a disabled window
// (the owner of a modal box) neither closes nor keeps a press in progress.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "kit/button.h"
#include "kit/gtk_host.h"
#include "kit/gtk_window.h"
#include "kit_fixtures.h"
#include "recording_window.h"
#include "support/xvfb_display.h"

namespace {

using namespace zk::kit;
using zk::kittest::RecordingWindow;

// Each test needs a process of its own (gtkHostOnNewDisplay); ctest runs
// every test alone.
class GtkHostLoop : public ::testing::Test {
protected:
  void SetUp() override {
    if (!zk::test::XvfbDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
    host = zk::kittest::gtkHostOnNewDisplay(display);
    ASSERT_TRUE(host);
  }

  static void settle() {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  }

  static GtkWidget* widgetOf(RecordingWindow& window) {
    return static_cast<GtkWindowHost*>(window.hostWindow())->widget();
  }

  // Hands GTK an event of this kind for the window's drawing area, as the
  // display would.
  static void sendButton(RecordingWindow& window, GdkEventType type, Point at) {
    GdkWindow* area = nullptr;
    GList* children = gdk_window_get_children(gtk_widget_get_window(widgetOf(window)));
    for (GList* child = children; child; child = child->next) {
      gpointer owner = nullptr;
      gdk_window_get_user_data(GDK_WINDOW(child->data), &owner);
      if (owner && GTK_IS_DRAWING_AREA(owner)) area = GDK_WINDOW(child->data);
    }
    g_list_free(children);
    ASSERT_NE(area, nullptr);
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(area));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = at.x;
    event->button.y = at.y;
    event->button.button = 1;
    gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }

  static void sendDelete(RecordingWindow& window) {
    GdkEvent* event = gdk_event_new(GDK_DELETE);
    event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widgetOf(window))));
    event->any.send_event = TRUE;
    gtk_main_do_event(event);
    gdk_event_free(event);
  }

  std::unique_ptr<zk::test::XvfbDisplay> display;
  std::unique_ptr<GtkHost> host;
};

TEST_F(GtkHostLoop, TasksPostedDuringANestedLoopRunInsideItInOrder) {
  NestedLoop nested;
  std::string ran;
  host->post([&] {
    std::thread other([&] {
      host->post([&] { ran += nested.done ? "1 after" : "1"; });
      host->post([&] {
        ran += nested.done ? "2 after" : "2";
        host->endNested(nested, 7);
      });
    });
    // Ends the nested loop should the tasks never come, so that a failing
    // host fails the test instead of hanging it.
    const Host::TimerId fallback = host->startTimer(10000, [&] { host->endNested(nested, -1); });
    host->runNested(nested, nullptr);
    host->stopTimer(fallback);
    other.join();
    ran += " back";
    host->quit(0);
  });
  EXPECT_EQ(host->run(), 0);
  EXPECT_EQ(nested.result, 7);
  EXPECT_EQ(ran, "12 back");
}

TEST_F(GtkHostLoop, ADisabledWindowLeavesTheCloseRequestToItsModalBox) {
  RecordingWindow window("MessageBox.xml");
  ASSERT_TRUE(window.create(*host, nullptr, {"box"}));
  int closes = 0;
  window.hostWindow()->setSysCommandHandler([&](SysCommand command) {
    if (command == SysCommand::close) ++closes;
  });
  window.hostWindow()->show(true);
  settle();
  window.hostWindow()->setEnabled(false);
  sendDelete(window);
  EXPECT_EQ(closes, 0);
  window.hostWindow()->setEnabled(true);
  sendDelete(window);
  EXPECT_EQ(closes, 1);
}

TEST_F(GtkHostLoop, DisablingAWindowEndsAPressInProgressWithoutAClick) {
  RecordingWindow window("InstallMainWnd.xml");
  ASSERT_TRUE(window.create(*host, nullptr, {"main"}));
  window.hostWindow()->show(true);
  settle();
  auto* install = window.findControl<Button>("install_btn");
  ASSERT_NE(install, nullptr);
  sendButton(window, GDK_BUTTON_PRESS, install->rect().center());
  ASSERT_TRUE(install->isPushed());

  // A box comes up before the release, which the disabled window drops.
  window.hostWindow()->setEnabled(false);
  sendButton(window, GDK_BUTTON_RELEASE, install->rect().center());
  window.hostWindow()->setEnabled(true);
  EXPECT_FALSE(install->isPushed());
  EXPECT_TRUE(window.of("click").empty());

  // The next press and release click as usual.
  sendButton(window, GDK_BUTTON_PRESS, install->rect().center());
  sendButton(window, GDK_BUTTON_RELEASE, install->rect().center());
  EXPECT_EQ(window.of("click").size(), 1u);
}

} // namespace
