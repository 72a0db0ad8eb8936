// The hand-over to the product: the waiting window's texts and animation,
// how the product is started, and the whole hand-over from Start to the end
// of the process (death tests: the process really ends). The product is a
// small script the test writes; it records its working folder and whether
// it inherited a descriptor of the installer.
//
// The rendered window over the finish page stays in the build folder under
// tests/installer_artefacts/.
#include <cairo.h>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

#include "closed_services.h"
#include "installer/configure.h"
#include "installer/install_ui_mainwnd.h"
#include "kit/cairo_handles.h"
#include "kit/embedded_package.h"
#include "kit/headless_host.h"
#include "kit/headless_window.h"
#include "kit/tab_layout.h"
#include "kit/window_core.h"
#include "platform/clock.h"
#include "support/eventually.h"
#include "support/process_state.h"
#include "support/scoped_seam.h"
#include "support/temp_dir.h"
#include "support/test_files.h"
#include "ui/alient_wnd.h"
#include "ui/product_launch.h"

namespace {

using namespace zk::installer;
using namespace zk::ui;

// A clock whose waits never end within a test: the window's launch thread
// stays in its first pause until the window goes.
class HeldClock final : public zk::platform::Clock {
public:
  uint32_t tickCount() override { return 0; }
  void sleep(uint32_t) override {}
  std::chrono::milliseconds realDuration(uint32_t) override { return std::chrono::hours(1); }

private:
  zk::test::ScopedClock installed_{*this};
};

// A descriptor the installer holds open without close-on-exec.
constexpr int kStrayDescriptor = 57;

// Writes an executable script at path that records, in report, its working
// folder and whether it holds kStrayDescriptor, and in report.pid its PID.
void writeProduct(const std::string& path, const std::string& report) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << "#!/bin/sh\n"
                      << "echo $$ > '" << report << ".pid'\n"
                      << "{ pwd; if [ -e /proc/$$/fd/" << kStrayDescriptor << " ]; then echo inherited; "
                      << "else echo closed; fi; } > '" << report << ".part'\n"
                      << "mv '" << report << ".part' '" << report << "'\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// Opens a stray descriptor as a library might (no close-on-exec).
void openStrayDescriptor(const std::string& file) {
  std::ofstream(file) << "x";
  const int fd = ::open(file.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::dup2(fd, kStrayDescriptor), kStrayDescriptor);
  ::close(fd);
}

std::string waitForReport(const std::string& report) {
  EXPECT_TRUE(zk::test::eventually([&] { return zk::test::fileSize(report) > 0; })) << report;
  return zk::test::readFile(report);
}

TEST(WaitingWindowTexts, TheVersionLosesOnlyAFourthPart) {
  const struct {
    const char* version;
    const char* shown;
  } cases[] = {{"5.0.0.0", "5.0.0"}, {"12.3.45.678", "12.3.45"}, {"5.0", "5.0"},
               {"5.0.0", "5.0.0"},   {"1.2.3.4.5", "1.2.3.4.5"}, {"", ""},
               {"...", ".."}};
  for (const auto& c : cases) EXPECT_EQ(shortVersion(c.version), c.shown) << c.version;
}

TEST(ProductCommand, WorkingFolderAndArguments) {
  const struct {
    const char* command;
    const char* folder;
    std::vector<std::string> arguments;
  } cases[] = {
      {"\"/srv/Apps/Zendrik/Zendrik Lumivo/Lumivo_NetFrameCheck.exe\"",
       "/srv/Apps/Zendrik/Zendrik Lumivo/",
       {"/srv/Apps/Zendrik/Zendrik Lumivo/Lumivo_NetFrameCheck.exe"}},
      {"\"/Lumivo.exe\"", "/", {"/Lumivo.exe"}},
      {"\"Lumivo.exe\"", "", {"Lumivo.exe"}},
      {"\"\"", "", {""}}, // the configuration was never loaded
      {"", "", {}},
      {"\"/a b/c\" d \"e f\"", "/a b/", {"/a b/c", "d", "e f"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(workingFolderOf(c.command), c.folder) << c.command;
    EXPECT_EQ(commandArguments(c.command), c.arguments) << c.command;
  }
}

TEST(ProductCommand, AProgramThatCannotStartGivesTheSystemsError) {
  zk::test::TempDir dir;
  std::ofstream(dir.file("plain.txt")) << "not a program";
  const struct {
    std::string command;
    int error;
  } cases[] = {
      {"\"" + dir.file("missing/Lumivo.exe") + "\"", ENOENT},
      {"\"" + dir.file("plain.txt") + "\"", EACCES},
      {"\"\"", ENOENT},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(startProduct(c.command), c.error) << c.command;
    EXPECT_EQ(startFailureText(c.error), "CreateProcess failed (" + std::to_string(c.error) + ")");
  }
}

TEST(ProductCommand, TheProductRunsInItsFolderWithoutTheInstallersDescriptors) {
  zk::test::TempDir dir;
  const std::string folder = dir.file("Zendrik Lumivo");
  writeProduct(folder + "/Lumivo.exe", dir.file("report.txt"));
  openStrayDescriptor(dir.file("stray.txt"));
  EXPECT_EQ(startProduct("\"" + folder + "/Lumivo.exe\""), 0);
  ::close(kStrayDescriptor);
  EXPECT_EQ(waitForReport(dir.file("report.txt")), folder + "\nclosed\n");
  // The product ended on its own and was reaped: no zombie stays behind.
  const pid_t product = std::stoi(zk::test::readFile(dir.file("report.txt.pid")));
  EXPECT_TRUE(zk::test::eventually([&] { return !zk::test::processState(product).has_value(); }))
      << "state " << zk::test::processState(product).value_or('?');
}

class WaitingWindowTest : public ::testing::Test {
protected:
  void SetUp() override { host.setPackage(&zk::kit::embeddedSkinPackage()); }
  std::string image(const char* name) { return waiting.findControl(name)->bkImage().text; }

  HeldClock clock;
  zk::kit::HeadlessHost host;
  CAlientWnd waiting{"\"/bin/true\"", "5.0.0.0"};
};

TEST_F(WaitingWindowTest, ATransparentPictureWithTheShortVersion) {
  ASSERT_TRUE(waiting.create(host, nullptr, {CAlientWnd::kTitle, true}));
  auto* window = dynamic_cast<zk::kit::HeadlessWindow*>(waiting.hostWindow());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isTransparent());
  EXPECT_EQ(window->title(), "alientWnd");
  EXPECT_EQ(waiting.windowRect().width(), 320);
  EXPECT_EQ(waiting.windowRect().height(), 320);
  EXPECT_EQ(waiting.findControl("version")->text(), "5.0.0");
}

TEST_F(WaitingWindowTest, EveryTickAdvancesTheSpinnerAndTheLightUntilTheLightGoes) {
  ASSERT_TRUE(waiting.create(host, nullptr, {CAlientWnd::kTitle, true}));
  host.advance(CAlientWnd::kAnimationPeriod - 1);
  EXPECT_EQ(image("foreImage"), "skin/gif/1.png"); // the layout's own first frame
  EXPECT_EQ(image("outImage"), "");
  const struct {
    int tick;
    const char* spinner;
    const char* light;
  } cases[] = {
      {1, "skin/gif/1.png", "skin/light_gif/2.png"},
      {2, "skin/gif/2.png", "skin/light_gif/3.png"},
      {3, "skin/gif/3.png", "skin/light_gif/4.png"},
      {9, "skin/gif/9.png", "skin/light_gif/10.png"},
      {10, "skin/gif/1.png", "skin/light_gif/11.png"},
      {11, "skin/gif/2.png", "skin/light_gif/12.png"},
      {12, "skin/gif/3.png", "skin/light_gif/1.png"},
      {23, "skin/gif/5.png", "skin/light_gif/12.png"},
      {24, "skin/gif/6.png", ""},
      {100, "skin/gif/1.png", ""},
  };
  int tick = 0;
  for (const auto& c : cases) {
    while (tick < c.tick) {
      host.advance(tick == 0 ? 1 : CAlientWnd::kAnimationPeriod);
      ++tick;
    }
    EXPECT_EQ(image("foreImage"), c.spinner) << "tick " << c.tick;
    EXPECT_EQ(image("outImage"), c.light) << "tick " << c.tick;
  }
}

TEST(WaitingWindowPicture, OverTheFinishPage) {
  zk::test::TempDir dir;
  zk::installertest::useClosedServices(dir.path());
  zk::kit::HeadlessHost host;
  host.setPackage(&zk::kit::embeddedSkinPackage());
  InstallUIMainWnd window;
  ASSERT_TRUE(window.create(host, nullptr, {"Zendrik Setup"}));
  host.runPending();
  // The finish page, as the installation leaves it.
  window.findControl<zk::kit::TabLayout>("page_layout")->selectItem(1);
  window.findControl("backgroudlayout")->setBkImage("skin/backgroud_complete.png");
  zk::kit::SurfacePtr finish = window.core().render();

  // Its ticks are given by hand and the host runs nothing more, so the
  // launch thread's end never arrives; the window stops it when it goes.
  CAlientWnd waiting("\"/bin/true\"", window.configuration()->softwareVersion());
  ASSERT_TRUE(waiting.create(host, nullptr, {CAlientWnd::kTitle, true}));
  for (int tick = 0; tick < 3; ++tick) waiting.onTimer(CAlientWnd::kAnimationTimer);
  zk::kit::SurfacePtr picture = waiting.core().render();

  zk::kit::SurfacePtr shot(cairo_surface_create_similar_image(finish.get(), CAIRO_FORMAT_ARGB32, 650, 360));
  zk::kit::ContextPtr cr(cairo_create(shot.get()));
  cairo_set_source_surface(cr.get(), finish.get(), 0, 0);
  cairo_paint(cr.get());
  cairo_set_source_surface(cr.get(), picture.get(), (650 - 320) / 2, (360 - 320) / 2);
  cairo_paint(cr.get());
  cairo_surface_flush(shot.get());
  std::filesystem::create_directories("installer_artefacts");
  ASSERT_EQ(cairo_surface_write_to_png(shot.get(), "installer_artefacts/waiting_over_finish.png"),
            CAIRO_STATUS_SUCCESS);

  // Transparent in its corners, a picture in its middle.
  const auto at = [](cairo_surface_t* s, int x, int y) {
    cairo_surface_flush(s);
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                             y * cairo_image_surface_get_stride(s))[x];
  };
  EXPECT_EQ(at(picture.get(), 2, 2) >> 24, 0u);
  EXPECT_EQ(at(picture.get(), 160, 160) >> 24, 0xFFu);
  EXPECT_EQ(at(shot.get(), 165 + 2, 20 + 2), at(finish.get(), 165 + 2, 20 + 2));
  EXPECT_NE(at(shot.get(), 165 + 160, 20 + 160), at(finish.get(), 165 + 160, 20 + 160));
}

// The death tests fork (no threads exist before): the child makes its own
// host and windows, with a clock fifty times faster.
class HandOverTest : public ::testing::Test {
protected:
  zk::test::TempDir dir;
};

TEST_F(HandOverTest, StartHandsOverToTheProductAndTheProcessEnds) {
  zk::installertest::useClosedServices(dir.path());
  writeProduct(zk::installertest::productProgram(dir.path()), dir.file("report.txt"));
  openStrayDescriptor(dir.file("stray.txt"));
  EXPECT_EXIT(
      {
        zk::platform::SteadyClock fast(50);
        const zk::test::ScopedClock fastInstalled(fast);
        zk::kit::HeadlessHost host;
        host.setPackage(&zk::kit::embeddedSkinPackage());
        InstallUIMainWnd window;
        if (!window.create(host, nullptr, {"Zendrik Setup"})) std::_Exit(3);
        host.runPending();
        window.StartProduct();
        std::_Exit(4);
      },
      ::testing::ExitedWithCode(0), "");
  ::close(kStrayDescriptor);
  EXPECT_EQ(waitForReport(dir.file("report.txt")), zk::installertest::productFolder(dir.path()) + "\nclosed\n");
}

TEST_F(HandOverTest, AProductThatCannotStartIsReportedBeforeTheEnd) {
  std::ofstream(dir.file("plain.txt")) << "not a program";
  const struct {
    std::string command;
    const char* box;
  } cases[] = {
      {"\"" + dir.file("missing/Lumivo.exe") + "\"", "\\[error\\] CreateProcess failed \\(2\\) \\[OK\\]"},
      {"\"" + dir.file("plain.txt") + "\"", "\\[error\\] CreateProcess failed \\(13\\) \\[OK\\]"},
      {"\"\"", "\\[error\\] CreateProcess failed \\(2\\) \\[OK\\]"},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          zk::platform::SteadyClock fast(50);
          const zk::test::ScopedClock fastInstalled(fast);
          zk::kit::HeadlessHost host;
          host.setPackage(&zk::kit::embeddedSkinPackage());
          // Answers the box with OK; the process must end only after it.
          host.setModalDriver([](zk::kit::WindowCore& box) {
            const zk::kit::Control* text = box.findControl("msg_describe");
            if (text == nullptr) return;
            const auto* window = dynamic_cast<const zk::kit::HeadlessWindow*>(box.hostWindow());
            std::fprintf(stderr, "[%s] %s [%s]\n", window->title().c_str(), text->text().c_str(),
                         box.findControl("btn_yes")->text().c_str());
            if (!box.click("btn_yes")) std::_Exit(5);
          });
          CAlientWnd waiting(c.command, "5.0.0.0");
          waiting.run(host);
          std::_Exit(4);
        },
        ::testing::ExitedWithCode(0), c.box)
        << c.command;
  }
}

} // namespace
