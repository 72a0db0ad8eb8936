// zk-kitview as a program: listing, headless rendering, and what it does
// with a missing or broken layout, a missing image and a damaged package.
#include <gtest/gtest.h>

#include "kit_fixtures.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace {

using zk::test::readFile;
using zk::test::runProgram;
using zk::test::TempDir;

// Worked out once, before the tests run, from the location of the test program.
const std::string kKitview = zk::kittest::toolPath("zk-kitview");

// No display: the headless paths must not need one.
std::vector<std::string> kitview(std::vector<std::string> arguments) {
  // Running through env removes the variables for the child only; the environment of the test
  // process stays as it is.
  std::vector<std::string> argv = {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", kKitview};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return argv;
}

TEST(Kitview, ListsTheEmbeddedPackage) {
  const TempDir dir;
  ASSERT_EQ(runProgram(kitview({"--list"}), dir.file("out")), 0);
  const std::string out = readFile(dir.file("out"));
  // Each name is searched for with its line end, so an entry that merely begins with the same text
  // does not count.
  for (const char* entry : {"InstallMainWnd.xml\n", "MessageBox.xml\n", "transWnd.xml\n",
                            "language/language_russian.xml\n", "skin/btn_install.png\n"}) {
    EXPECT_NE(out.find(entry), std::string::npos) << entry;
  }
}

TEST(Kitview, RendersWindowsWithoutADisplay) {
  const TempDir dir;
  // Each case gives the picture size to expect. InstallMainWnd.xml comes out as 650 by 560 on its
  // own, and the case with --size shows that the option overrides the height, giving 360.
  const struct {
    std::vector<std::string> arguments;
    int width;
    int height;
  } cases[] = {
      {{"--lang", "ja", "InstallMainWnd.xml"}, 650, 560},
      {{"--lang", "ru", "--select", "set_layout=0", "InstallMainWnd.xml"}, 650, 560},
      {{"--select", "main_tablayout=1", "--size", "650,360", "InstallMainWnd.xml"}, 650, 360},
      {{"--lang", "de", "MessageBox.xml"}, 500, 190},
      {{"transWnd.xml"}, 320, 320},
      {{"--lang", "ru", "Connecting.xml"}, 460, 170},
  };
  // Numbers the pictures kitview_0.png to kitview_5.png in the order of the cases, so a picture
  // kept in the artefact folder can be matched to its arguments.
  int n = 0;
  for (const auto& c : cases) {
    const std::string png = zk::kittest::artefactFolder() + "kitview_" + std::to_string(n++) + ".png";
    auto arguments = c.arguments;
    // The cases are const, so a copy is extended. The options go in front, which keeps the layout
    // name last.
    arguments.insert(arguments.begin(), {"--png", png});
    ASSERT_EQ(runProgram(kitview(arguments), dir.file("out")), 0) << readFile(dir.file("out"));
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    // Cairo returns an error surface rather than null when the file cannot be read, so the status
    // is checked before the size.
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS) << png;
    EXPECT_EQ(cairo_image_surface_get_width(image), c.width) << png;
    EXPECT_EQ(cairo_image_surface_get_height(image), c.height) << png;
    // A blank window would have a single colour; more than 100 shows that images and smoothed text
    // or edges were really drawn.
    EXPECT_GT(zk::kittest::distinctColours(image, {0, 0, c.width, c.height}), 100) << png;
    cairo_surface_destroy(image);
  }
}

// A state set from the command line is what the picture shows: the running
// page's bar is empty at 0 and filled at 100.
TEST(Kitview, SetsAndFillsAWindowsState) {
  const TempDir dir;
  uint32_t barMiddle[2] = {};
  for (const int value : {0, 100}) {
    const std::string png = dir.file("running" + std::to_string(value) + ".png");
    const std::string percent = std::to_string(value);
    ASSERT_EQ(runProgram(kitview({"--png", png, "--lang", "de", "--select", "main_tablayout=1", "--size", "650,360",
                                  "--set", "install_progress.value=" + percent, "--fill", "install_label=" + percent,
                                  "InstallMainWnd.xml"}),
                         dir.file("out")),
              0)
        << readFile(dir.file("out"));
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS) << png;
    // 325 is half the window width of 650. A bar that fills from one side has not reached this
    // point at 0 and has passed it at 100.
    barMiddle[value == 0 ? 0 : 1] = zk::kittest::pixelAt(image, 325, 314);
    cairo_surface_destroy(image);
  }
  // Only a difference is asked for, so the test does not depend on the colours of the skin.
  EXPECT_NE(barMiddle[0], barMiddle[1]);
}

// --slideshow draws the running page as the installer shows it: the slide
// carries its caption in the language chosen, where the layout's own
// background image has none.
TEST(Kitview, SlideshowDrawsTheCaptionOfTheLanguage) {
  const TempDir dir;
  const auto render = [&dir](const std::string& name, const std::string& language, bool slideshow) {
    const std::string png = dir.file(name + ".png");
    std::vector<std::string> arguments = {"--png",  png,      "--lang", language, "--select", "main_tablayout=1",
                                          "--size", "650,360"};
    if (slideshow) arguments.push_back("--slideshow");
    arguments.push_back("InstallMainWnd.xml");
    EXPECT_EQ(runProgram(kitview(arguments), dir.file("out")), 0) << readFile(dir.file("out"));
    return cairo_image_surface_create_from_png(png.c_str());
  };
  cairo_surface_t* bare = render("bare", "en", false);
  cairo_surface_t* english = render("english", "en", true);
  cairo_surface_t* german = render("german", "de", true);
  for (cairo_surface_t* image : {bare, english, german}) {
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  }
  const zk::kit::Rect caption{30, 40, 620, 90};
  const zk::kit::Rect below{0, 100, 650, 360};
  EXPECT_GT(zk::kittest::differingPixels(bare, english, caption), 500);
  EXPECT_GT(zk::kittest::differingPixels(english, german, caption), 500);
  // Only the caption changes: the picture below it and the bar stay.
  EXPECT_EQ(zk::kittest::differingPixels(bare, english, below), 0);
  for (cairo_surface_t* image : {bare, english, german}) cairo_surface_destroy(image);
}

TEST(Kitview, BadInputGivesAClearMessageAndExitCode) {
  const TempDir dir;
  const std::string broken = dir.file("broken.zip");
  zk::kittest::writeZip(broken, {
                                    {"Good.xml", R"(<Window size="100,50"><VerticalLayout>
                                       <Label name="pic" bkimage="skin\missing.png"/></VerticalLayout></Window>)"},
                                    {"Bad.xml", "<Window size=\"100,50\">\n<VerticalLayout>\n</Window>\n"},
                                });
  const std::string damaged = dir.file("damaged.zip");
  {
    std::string bytes = readFile(broken);
    bytes.resize(bytes.size() / 2);
    FILE* file = std::fopen(damaged.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  const struct {
    std::vector<std::string> arguments;
    int exitCode;
    const char* message;
  } cases[] = {
      {{"NoSuchWindow.xml"},
       1,
       "zendrik: cannot build the window KITVIEW_UI_Frame from the layout \"NoSuchWindow.xml\" (not found in the "
       "skin package)\n"},
      {{"--package", broken, "Bad.xml"},
       1,
       "from the layout \"Bad.xml\" (not well-formed XML): Bad.xml:2: Error=XML_ERROR_MISMATCHED_ELEMENT"},
      {{"--package", damaged, "Good.xml"}, 2, "damaged.zip: not a readable ZIP archive"},
      {{"--package", dir.file("none.zip"), "Good.xml"}, 2, "none.zip: not found"},
      {{"--lang", "xx", "Good.xml"}, 2, "usage: zk-kitview"},
      {{"--package", broken, "--set", "nosuch.text=x", "Good.xml"}, 1, "no control named nosuch"},
      {{"--package", broken, "--set", "pic.nosuch=1", "Good.xml"}, 1, "pic: unknown attribute nosuch=\"1\""},
      {{"--package", broken, "--fill", "pic=3", "Good.xml"}, 1, "pic shows no template to fill"},
      {{"--package", broken, "--set", "pic", "Good.xml"}, 2, "usage: zk-kitview"},
      {{"--package", broken, "--fill", "pic=many", "Good.xml"}, 2, "usage: zk-kitview"},
      {{"--package", broken, "--slideshow", "Good.xml"}, 1, "Good.xml has no slideshow (image_play and its dots)"},
      {{"--package", broken, "Good.xml"}, 0, ""},
  };
  for (const auto& c : cases) {
    auto arguments = c.arguments;
    arguments.insert(arguments.begin(), {"--png", dir.file("out.png")});
    const int code = runProgram(kitview(arguments), dir.file("out"));
    const std::string out = readFile(dir.file("out"));
    EXPECT_EQ(code, c.exitCode) << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
  // The missing image left the label without it: the window rendered.
  cairo_surface_t* image = cairo_image_surface_create_from_png(dir.file("out.png").c_str());
  EXPECT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(image);
}

} // namespace
