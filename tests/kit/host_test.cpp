// The headless host and the window base: messages posted from other threads,
// timers by id, modal runs over a disabled owner (nested, answered by the
// test), running on the main thread from another thread, closing, and
// windows whose layout cannot be built.
#include <gtest/gtest.h>

#include <thread>

#include "kit/headless_host.h"
#include "kit/label.h"
#include "kit_fixtures.h"
#include "recording_window.h"

namespace {

using namespace zk::kit;
using zk::kittest::RecordingWindow;

// The buttons yes and no give the tests something to click, while pic names an image that is not
// in this map. broken.xml closes Window while VerticalLayout is still open, so it is found but
// cannot be parsed. A test that wants a layout that is not found uses a name absent from here.
const std::map<std::string, std::string> kFiles = {
    {"box.xml", R"(<Window size="200,100" caption="0,0,0,20"><VerticalLayout>
        <Button name="yes" height="30" text="Yes"/><Button name="no" height="30" text="No"/>
        <Label name="pic" height="30" bkimage="skin\nothing_here.png"/></VerticalLayout></Window>)"},
    {"broken.xml", "<Window><VerticalLayout></Window>"},
};

class Hosted : public ::testing::Test {
protected:
  Hosted() : made(kFiles) { host.setPackage(&made.package()); }
  // Declared before host, so the package is built by the time the constructor body passes its
  // address on, and it is destroyed only after the host.
  zk::kittest::PackageOf made;
  HeadlessHost host;
};

TEST_F(Hosted, MessagesFromOtherThreadsArriveInOrderOnTheMainThread) {
  RecordingWindow window("box.xml");
  ASSERT_TRUE(window.create(host, nullptr, {"box"}));
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&window, t] {
      // Each thread has its own range of ids: offsets 0 to 99 for thread 0 and 1000 to 1099 for
      // thread 1. The receiver can then tell the sender from the id alone.
      for (uint32_t i = 0; i < 100; ++i) window.postMessage(kUserMessage + static_cast<uint32_t>(t) * 1000 + i);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_TRUE(window.messages.empty()) << "nothing runs before the loop does";
  host.runPending();
  ASSERT_EQ(window.messages.size(), 200u);
  // Each thread's messages keep their order.
  for (uint32_t t = 0; t < 2; ++t) {
    // How the two threads interleave is up to the scheduler, so only the order within one thread
    // is checked. Offset 1042, for example, divides to thread 1 and leaves 42 as its position.
    std::vector<uint32_t> fromThread;
    for (uint32_t id : window.messages) {
      if ((id - kUserMessage) / 1000 == t) fromThread.push_back(id - kUserMessage - t * 1000);
    }
    ASSERT_EQ(fromThread.size(), 100u);
    for (uint32_t i = 0; i < 100; ++i) EXPECT_EQ(fromThread[i], i);
  }
}

TEST_F(Hosted, TimersTickByIdUntilKilled) {
  RecordingWindow window("box.xml");
  ASSERT_TRUE(window.create(host, nullptr, {"box"}));
  window.setTimer(2000, 300);
  window.setTimer(1000, 150);
  // At 150 the timer 1000 ticks once; both timers are next due at 300, one step past this point.
  host.advance(299);
  EXPECT_EQ(window.ticks, (std::vector<unsigned>{1000}));
  host.advance(1);
  // Due at the same time: in the order they were started.
  EXPECT_EQ(window.ticks, (std::vector<unsigned>{1000, 2000, 1000}));
  window.killTimer(1000);
  // The clock goes from 300 to 900, so the timer 2000 ticks at 600 and at 900, while the killed
  // one adds nothing.
  host.advance(600);
  EXPECT_EQ(window.ticks, (std::vector<unsigned>{1000, 2000, 1000, 2000, 2000}));
  // A timer set again restarts from now.
  window.setTimer(2000, 300);
  // The clock stands at 900 when the timer is set again, so it is due at 1200 and this stops at
  // 1199.
  host.advance(299);
  EXPECT_EQ(window.ticks.size(), 5u);
  // Killed from another thread: posted, done when the loop runs.
  std::thread([&window] { window.killTimer(2000); }).join();
  host.runPending();
  EXPECT_FALSE(window.hasTimer(2000));
  host.advance(1000);
  EXPECT_EQ(window.ticks.size(), 5u);
}

TEST_F(Hosted, ModalRunsNestOverDisabledOwners) {
  RecordingWindow owner("box.xml");
  ASSERT_TRUE(owner.create(host, nullptr, {"owner"}));
  owner.showWindow();
  RecordingWindow first("box.xml");
  RecordingWindow second("box.xml");
  std::vector<std::string> seen;
  // The second modal run happens inside the first window's click handler. showModal returns there
  // only once second is answered, so first is closed with 7 after the inner run is over.
  first.hook = [&](Notification& n) {
    if (n.type != "click") return;
    if (n.senderName == "yes") {
      // A second box over the first, answered before the first closes.
      ASSERT_TRUE(second.create(host, &first, {"second"}));
      // The argument is evaluated before the push, so the driver's "clicking no" enters the list
      // ahead of this entry.
      seen.push_back("second answered " + std::to_string(second.showModal()));
      EXPECT_TRUE(first.hostWindow()->isEnabled());
      first.close(7);
    }
  };
  second.hook = [&](Notification& n) {
    if (n.type == "click") second.close(n.senderName == "no" ? 2 : 1);
  };
  // The driver plays the user while showModal is running and tells the windows apart by the
  // address of their core. Clicking yes in first leads to a nested call for second, where both
  // windows below it must be disabled.
  host.setModalDriver([&](WindowCore& modal) {
    if (&modal == &first.core()) {
      seen.push_back("clicking yes");
      EXPECT_FALSE(owner.hostWindow()->isEnabled());
      EXPECT_TRUE(modal.click("yes"));
    }
    if (&modal == &second.core()) {
      seen.push_back("clicking no");
      EXPECT_FALSE(first.hostWindow()->isEnabled());
      EXPECT_FALSE(owner.hostWindow()->isEnabled());
      EXPECT_TRUE(modal.click("no"));
    }
  });
  ASSERT_TRUE(first.create(host, &owner, {"first"}));
  EXPECT_EQ(first.showModal(), 7);
  // The 2 is what second's hook passes to close for the button no; it travels back through the
  // inner showModal.
  EXPECT_EQ(seen, (std::vector<std::string>{"clicking yes", "clicking no", "second answered 2"}));
  EXPECT_TRUE(owner.hostWindow()->isEnabled());
  EXPECT_FALSE(first.isCreated());
  EXPECT_EQ(first.finalCount, 1);
  EXPECT_EQ(second.finalCount, 1);

  // Nobody answers: the run ends with -1 instead of hanging.
  host.setModalDriver(nullptr);
  RecordingWindow unanswered("box.xml");
  ASSERT_TRUE(unanswered.create(host, &owner, {"unanswered"}));
  EXPECT_EQ(unanswered.showModal(), -1);
}

TEST_F(Hosted, AnotherThreadWaitsForTheMainThreadsAnswer) {
  RecordingWindow owner("box.xml");
  ASSERT_TRUE(owner.create(host, nullptr, {"owner"}));
  RecordingWindow box("box.xml");
  box.hook = [&](Notification& n) {
    if (n.type == "click") box.close(n.senderName == "yes" ? 1 : 2);
  };
  host.setModalDriver([](WindowCore& modal) { modal.click("yes"); });
  // Zero means no answer yet. The values the lambda can return here, -5 for a failed create and
  // the codes 1 and 2 from the hook, differ from it, so each of them ends the wait below.
  int answer = 0;
  std::thread::id ranOn;
  std::thread flow([&] {
    answer = runOnMainAndWait(host, [&] {
      ranOn = std::this_thread::get_id();
      if (!box.create(host, &owner, {"box"})) return -5;
      return box.showModal();
    });
  });
  // The main thread has to run the loop before it joins: flow is blocked until its function has
  // run here, so joining first would leave the two waiting for each other.
  ASSERT_TRUE(host.runUntil([&] { return answer != 0; }));
  flow.join();
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(Hosted, CloseTakesTheWindowDownFromTheLoopNotInsideTheHandler) {
  RecordingWindow window("box.xml");
  ASSERT_TRUE(window.create(host, nullptr, {"box"}));
  window.showWindow();
  bool aliveInHandler = false;
  window.hook = [&](Notification& n) {
    if (n.type != "click") return;
    window.close();
    // The click is still being handled at this point, so the window must exist until the handler
    // has returned. Closing hides it at once, but it is taken down only when the loop runs.
    aliveInHandler = window.isCreated();
  };
  ASSERT_TRUE(window.core().click("yes"));
  EXPECT_TRUE(aliveInHandler);
  EXPECT_FALSE(window.hostWindow()->isShown());
  // Posted after close but before the loop has run, so the window still exists when the message is
  // queued and is gone when its turn comes.
  window.postMessage(kUserMessage + 1);
  host.runPending();
  EXPECT_FALSE(window.isCreated());
  EXPECT_EQ(window.finalCount, 1);
  EXPECT_TRUE(window.messages.empty()) << "a message for a window that is gone is dropped";
}

TEST_F(Hosted, SystemCommandsFromThePlatform) {
  RecordingWindow window("box.xml");
  ASSERT_TRUE(window.create(host, nullptr, {"box"}));
  window.showWindow();
  // The cast is unchecked and relies on the fixture's host being a HeadlessHost.
  auto* platform = static_cast<HeadlessWindow*>(window.hostWindow());
  platform->requestSysCommand(SysCommand::minimize);
  EXPECT_TRUE(platform->isMinimized());
  platform->requestSysCommand(SysCommand::restore);
  EXPECT_FALSE(platform->isMinimized());
  platform->requestSysCommand(SysCommand::close);
  // Minimize and restore show their effect at once, but close needs a turn of the loop before the
  // window is gone.
  host.runPending();
  EXPECT_FALSE(window.isCreated());
}

TEST_F(Hosted, MissingImageLeavesTheControlWithoutIt) {
  RecordingWindow window("box.xml");
  ASSERT_TRUE(window.create(host, nullptr, {"box"}));
  Control* picture = window.findControl("pic");
  ASSERT_NE(picture, nullptr);
  // The control keeps the file name as the layout wrote it, backslash included, even though no
  // image is found for it.
  EXPECT_EQ(picture->bkImage().spec.file, "skin\\nothing_here.png");
  EXPECT_EQ(window.core().images().get("skin\\nothing_here.png"), nullptr);
  SurfacePtr surface = window.core().render();
  EXPECT_EQ(zk::kittest::distinctColours(surface.get(), picture->rect()), 1) << "plain background";
  // An image the program registers under that name shows from then on.
  SurfacePtr red(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4));
  ContextPtr cr(cairo_create(red.get()));
  cairo_set_source_rgb(cr.get(), 1, 0, 0);
  cairo_paint(cr.get());
  // The slash and the letter case differ from the name in the layout, so the picture appears only
  // if the cache treats both spellings as the same image.
  window.core().images().add("skin/NOTHING_here.png", red.get());
  SurfacePtr after = window.core().render();
  EXPECT_EQ(zk::kittest::pixelAt(after.get(), picture->rect().center().x, picture->rect().center().y), 0xFFFF0000u);
}

TEST_F(Hosted, LayoutThatCannotBeBuiltStopsWithAClearMessage) {
  std::vector<std::string> failures;
  // Collecting the messages lets both failures be checked afterwards, in the order the windows
  // were created.
  host.setLayoutFailureHandler([&](const std::string& message) { failures.push_back(message); });
  RecordingWindow missing("missing.xml", "MISSING_UI_Frame");
  EXPECT_FALSE(missing.create(host, nullptr, {"missing"}));
  RecordingWindow broken("broken.xml", "BROKEN_UI_Frame");
  EXPECT_FALSE(broken.create(host, nullptr, {"broken"}));
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_NE(failures[0].find("MISSING_UI_Frame"), std::string::npos) << failures[0];
  EXPECT_NE(failures[0].find("\"missing.xml\" (not found in the skin package)"), std::string::npos) << failures[0];
  EXPECT_NE(failures[1].find("\"broken.xml\" (not well-formed XML): broken.xml:1:"), std::string::npos) << failures[1];
  // A window whose layout fails must not reach its initialisation, where it would look for
  // controls that were never built.
  EXPECT_EQ(missing.initCount + broken.initCount, 0);
}

} // namespace
