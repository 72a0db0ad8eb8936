// The connecting window on the headless host: its texts in the user's
// language, the wait that keeps the loop running while the work runs
// elsewhere, and Cancel.
#include <future>
#include <gtest/gtest.h>

#include "kit/embedded_package.h"
#include "kit/headless_host.h"
#include "kit/headless_window.h"
#include "ui/connecting_wnd.h"

namespace {

using zk::ui::ConnectingWnd;

class ConnectingWndTest : public ::testing::Test {
protected:
  ConnectingWndTest() {
    host.setPackage(&zk::kit::embeddedSkinPackage());
    host.setRealTime(true);
  }
  zk::kit::HeadlessHost host;
};

TEST_F(ConnectingWndTest, SpeaksTheUsersLanguage) {
  const struct {
    int index;
    const char* line;
    const char* cancel;
  } cases[] = {
      {0, "Connecting…", "Cancel"},  {1, "接続しています…", "キャンセル"},
      {2, "正在连接…", "取消"},      {4, "Verbindung wird hergestellt…", "Abbrechen"},
      {6, "Подключение…", "Отмена"},
  };
  for (const auto& c : cases) {
    ConnectingWnd window([] {});
    ASSERT_TRUE(window.open(host, c.index)) << c.index;
    EXPECT_TRUE(window.hostWindow()->isShown());
    EXPECT_EQ(window.findControl("connecting_text")->text(), c.line) << c.index;
    EXPECT_EQ(window.findControl("connecting_cancel")->text(), c.cancel) << c.index;
  }
}

// The work runs on a thread of its own while the loop goes on: a task the
// work posts to the loop runs before the work ends. Were the work run on
// the main thread, it would wait for that task in vain (and give up).
TEST_F(ConnectingWndTest, TheLoopRunsWhileTheWorkWaits) {
  ConnectingWnd window([] {});
  ASSERT_TRUE(window.open(host, 0));
  std::promise<bool> taskRan;
  bool workOnMain = true;
  bool answered = false;
  window.waitFor([&] {
    workOnMain = host.isMainThread();
    auto ran = taskRan.get_future();
    host.post([&] { taskRan.set_value(host.isMainThread()); });
    // A guard against a hang, not a measure of speed.
    answered = ran.wait_for(std::chrono::seconds(30)) == std::future_status::ready && ran.get();
  });
  EXPECT_FALSE(workOnMain);
  EXPECT_TRUE(answered);
}

TEST_F(ConnectingWndTest, CancelAndTheWindowManagersCloseBothGiveUp) {
  int cancelled = 0;
  ConnectingWnd window([&] { ++cancelled; });
  ASSERT_TRUE(window.open(host, 0));
  ASSERT_TRUE(window.core().click("connecting_cancel"));
  EXPECT_EQ(cancelled, 1);
  static_cast<zk::kit::HeadlessWindow*>(window.hostWindow())->requestSysCommand(zk::kit::SysCommand::close);
  EXPECT_EQ(cancelled, 2);
  // Cancel is the caller's to carry out: the window stays until then.
  EXPECT_TRUE(window.hostWindow()->isShown());
}

} // namespace
