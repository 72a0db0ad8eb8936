// zk-kitview in a real GTK window on a private Xvfb display, driven with
// xdotool: a click on a named button arrives as "click" with its name, typing
// reaches the Edit's native field, and the caption area moves the window;
// a layout that cannot be built shows the error box.
// The screenshot stays in build/tests/kit_artefacts/xvfb_main.png.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "kit/embedded_package.h"
#include "kit/headless_host.h"
#include "kit_fixtures.h"
#include "recording_window.h"
#include "support/child_process.h"
#include "support/eventually.h"
#include "support/temp_dir.h"
#include "support/test_files.h"
#include "support/xvfb_display.h"

namespace {

using zk::test::eventually;

using zk::test::ChildProcess;
using zk::test::readFile;
using zk::test::TempDir;

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class XvfbKitview : public ::testing::Test {
protected:
  void SetUp() override {
    if (!zk::test::XvfbDisplay::available()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    display = std::make_unique<zk::test::XvfbDisplay>();
  }

  void TearDown() override {
    if (kitview) kitview->stop(SIGTERM, std::chrono::seconds(10));
  }

  std::vector<std::string> onDisplay(const std::vector<std::string>& argv) const { return display->onDisplay(argv); }

  // Runs an xdotool command on the display; its output.
  std::string xdotool(const std::vector<std::string>& arguments) {
    std::string out;
    EXPECT_EQ(display->xdotool(arguments, out), 0) << out;
    return out;
  }

  TempDir dir;
  std::unique_ptr<zk::test::XvfbDisplay> display;
  std::unique_ptr<ChildProcess> kitview;
};

TEST_F(XvfbKitview, ClickTypeAndDragInARealWindow) {
  // Where the controls lie, from the same layout on the headless host.
  zk::kit::HeadlessHost host;
  host.setPackage(&zk::kit::embeddedSkinPackage());
  zk::kittest::RecordingWindow layout("InstallMainWnd.xml");
  ASSERT_TRUE(layout.create(host, nullptr, {"layout"}));
  layout.core().ensureLayout();
  const zk::kit::Rect install = layout.findControl("install_btn")->rect();
  const zk::kit::Rect edit = layout.findControl("install_file_path_edit")->rect();

  const std::string out = dir.file("kitview.out");
  kitview = std::make_unique<ChildProcess>(onDisplay({zk::kittest::toolPath("zk-kitview"), "InstallMainWnd.xml"}), out);
  ASSERT_TRUE(eventually([&] { return readFile(out).find("window ") != std::string::npos; })) << readFile(out);
  int x = 0, y = 0, width = 0, height = 0;
  {
    std::istringstream line(readFile(out).substr(readFile(out).find("window ") + 7));
    line >> x >> y >> width >> height;
  }
  EXPECT_EQ(width, 650);
  EXPECT_EQ(height, 560);
  EXPECT_EQ(x, (1024 - 650) / 2);
  const std::string id = [&] {
    std::string found = xdotool({"search", "--sync", "--onlyvisible", "--name", "zk-kitview: InstallMainWnd.xml"});
    return found.substr(0, found.find('\n'));
  }();
  ASSERT_FALSE(id.empty());
  xdotool({"windowfocus", "--sync", id});

  // A click on a named button.
  xdotool({"mousemove", "--sync", std::to_string(x + install.center().x), std::to_string(y + install.center().y),
           "click", "1"});
  ASSERT_TRUE(eventually([&] { return readFile(out).find("notify click install_btn") != std::string::npos; }))
      << readFile(out);

  // Typing into the Edit's native field.
  xdotool(
      {"mousemove", "--sync", std::to_string(x + edit.center().x), std::to_string(y + edit.center().y), "click", "1"});
  xdotool({"type", "--delay", "30", "hello"});
  ASSERT_TRUE(eventually([&] { return count(readFile(out), "notify textchanged install_file_path_edit") >= 5; }))
      << readFile(out);

  ASSERT_EQ(zk::test::runProgram(onDisplay({zk::kittest::toolPath("zk-kitview"), "--grab-screen",
                                            zk::kittest::artefactFolder() + "xvfb_main.png"}),
                                 dir.file("grab.out")),
            0)
      << readFile(dir.file("grab.out"));
  cairo_surface_t* shot =
      cairo_image_surface_create_from_png((zk::kittest::artefactFolder() + "xvfb_main.png").c_str());
  ASSERT_EQ(cairo_surface_status(shot), CAIRO_STATUS_SUCCESS);
  EXPECT_GT(zk::kittest::distinctColours(shot, zk::kit::Rect::fromSize(x, y, width, height)), 200);
  EXPECT_EQ(zk::kittest::distinctColours(shot, {0, 0, 100, 100}), 1) << "the rest of the screen is empty";
  // The round corners cut the window: the screen shows through the outermost
  // pixel of each corner, and the window's own pixels lie next to it.
  const uint32_t screen = zk::kittest::pixelAt(shot, 0, 0);
  const int right = x + width - 1;
  const int bottom = y + height - 1;
  for (zk::kit::Point corner :
       {zk::kit::Point{x, y}, zk::kit::Point{right, y}, zk::kit::Point{x, bottom}, zk::kit::Point{right, bottom}}) {
    EXPECT_EQ(zk::kittest::pixelAt(shot, corner.x, corner.y), screen) << corner.x << "," << corner.y;
  }
  EXPECT_NE(zk::kittest::pixelAt(shot, x + 1, y), screen);
  EXPECT_NE(zk::kittest::pixelAt(shot, right - 1, bottom), screen);
  cairo_surface_destroy(shot);

  // A press in the caption area drags the window.
  xdotool({"mousemove", "--sync", std::to_string(x + 100), std::to_string(y + 100), "mousedown", "1"});
  xdotool({"mousemove", "--sync", std::to_string(x + 130), std::to_string(y + 120)});
  xdotool({"mousemove", "--sync", std::to_string(x + 160), std::to_string(y + 140), "mouseup", "1"});
  const std::string moved = "Position: " + std::to_string(x + 60) + "," + std::to_string(y + 40);
  EXPECT_TRUE(eventually([&] {
    return xdotool({"getwindowgeometry", id}).find(moved) != std::string::npos;
  })) << xdotool({"getwindowgeometry", id});
  EXPECT_EQ(readFile(out).find("notify click -"), std::string::npos);

  // The close button ends the program.
  xdotool({"mousemove", "--sync", std::to_string(x + 60 + layout.findControl("closebtn")->rect().center().x),
           std::to_string(y + 40 + layout.findControl("closebtn")->rect().center().y), "click", "1"});
  ASSERT_TRUE(eventually([&] { return !kitview->running(); })) << readFile(out);
  EXPECT_EQ(kitview->waitStatus().value_or(-1), 0);
  EXPECT_NE(readFile(out).find("notify click closebtn"), std::string::npos);
}

// A layout that cannot be built: the message goes to standard error and into
// a modal box titled like the installer, which waits for the user; once it
// is dismissed the program ends with code 1.
TEST_F(XvfbKitview, ABadLayoutShowsAnErrorBoxAndEndsWithCode1) {
  const std::string package = dir.file("bad.zip");
  zk::kittest::writeZip(package, {{"Bad.xml", "<Window size=\"100,50\">\n<VerticalLayout>\n</Window>\n"}});
  const std::string out = dir.file("kitview.out");
  kitview = std::make_unique<ChildProcess>(
      onDisplay({zk::kittest::toolPath("zk-kitview"), "--package", package, "Bad.xml"}), out);

  std::string box;
  ASSERT_TRUE(eventually([&] {
    box = display->visibleWindow("^Zendrik Setup$");
    return !box.empty() || !kitview->running();
  })) << readFile(out);
  ASSERT_FALSE(box.empty()) << "no error box; " << readFile(out);
  EXPECT_NE(readFile(out).find("zendrik: cannot build the window KITVIEW_UI_Frame from the layout \"Bad.xml\" (not "
                               "well-formed XML)"),
            std::string::npos)
      << readFile(out);
  EXPECT_TRUE(kitview->running()) << "the box must wait for the user";

  xdotool({"windowfocus", "--sync", box});
  xdotool({"key", "Escape"});
  ASSERT_TRUE(eventually([&] { return !kitview->running(); })) << readFile(out);
  const int status = kitview->waitStatus().value_or(-1);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

} // namespace
