// zk-skin-pack --into as a maker uses it: a skin of their own, packed into a
// built program, is the package that program then reads and draws (the
// program here is zk-kitview, which draws any window of its package); a
// broken package is refused with the file and the fault named and nothing
// written; a program without a replaceable package is refused too.
#include <cairo.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/skin_section.h"
#include "kit_fixtures.h"
#include "support/child_process.h"
#include "support/maker_skin.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace {

namespace fs = std::filesystem;
using zk::test::readFile;
using zk::test::runProgram;

const std::string kPack = zk::kittest::toolPath("zk-skin-pack");
const std::string kKitview = zk::kittest::toolPath("zk-kitview");

// The maker's colour where our skin has its background picture.
constexpr const char* kOurBackground = R"(bkimage="skin\backgroud.png">)";
constexpr const char* kMakerBackground = R"(bkcolor="#FF1E64C8">)";
constexpr uint32_t kMakerColour = 0xFF1E64C8;

std::string sectionOf(const std::string& path) {
  std::string package;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_EQ(zk::kit::readSkinSection(fd, package), zk::kit::SectionResult::ok) << path;
  if (fd >= 0) ::close(fd);
  return package;
}

// The colour of the main window's setting page at a point the background
// shows through, as the program draws it headless.
uint32_t backgroundOf(const std::string& program, const std::string& png) {
  const std::string out = png + ".out";
  EXPECT_EQ(
      runProgram({"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", program, "--png", png, "InstallMainWnd.xml"}, out),
      0)
      << readFile(out);
  cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
  EXPECT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS) << png;
  const uint32_t colour =
      cairo_surface_status(image) == CAIRO_STATUS_SUCCESS ? zk::kittest::pixelAt(image, 100, 180) : 0;
  cairo_surface_destroy(image);
  return colour;
}

class MakerSkin : public ::testing::Test {
protected:
  MakerSkin() {
    zk::test::copySkin(ZK_SKIN_STAGED_DIR, skin());
    zk::test::setConfigurationLabels(skin(), {{"Software_name", "Brightly Notes"}});
    zk::test::replaceInFile(skin() + "/InstallSetting.xml", kOurBackground, kMakerBackground);
    fs::create_directories(dir_.file("out"));
  }
  std::string skin() const { return dir_.file("maker"); }
  std::string out() const { return dir_.file("out/program"); }

  zk::test::TempDir dir_;
};

TEST_F(MakerSkin, PackedIntoABuiltProgramItIsWhatTheProgramDraws) {
  // The same folder packed alone gives the same bytes (the build's form).
  ASSERT_EQ(runProgram({kPack, skin(), dir_.file("maker.zip")}), 0);
  const std::string package = readFile(dir_.file("maker.zip"));
  ASSERT_NE(package, "");
  ASSERT_NE(backgroundOf(kKitview, dir_.file("ours.png")), kMakerColour);

  // A stripped program as the one file is, with a mode of its own.
  const std::string program = dir_.file("kitview");
  ASSERT_EQ(runProgram({"strip", "-o", program, kKitview}), 0);
  fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);

  for (const std::string& source : {skin(), dir_.file("maker.zip")}) {
    SCOPED_TRACE(source);
    fs::remove(out());
    ASSERT_EQ(runProgram({kPack, "--into", program, source, "-o", out()}, dir_.file("pack.out")), 0)
        << readFile(dir_.file("pack.out"));
    EXPECT_EQ(sectionOf(out()), package);
    struct stat status {};
    ASSERT_EQ(::stat(out().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0750u);
    EXPECT_EQ(backgroundOf(out(), dir_.file("maker.png")), kMakerColour);
    // Beside it, nothing but what was there.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.file("out")), fs::directory_iterator()), 1);
  }
  // Packed again into its own output, in place.
  ASSERT_EQ(runProgram({kPack, "--into", out(), ZK_SKIN_STAGED_DIR, "-o", out()}), 0);
  EXPECT_EQ(sectionOf(out()), readFile(ZK_SKIN_ZIP_PATH));
}

// In a fresh root nothing mounts /proc: the program finds its own file by
// the path it was started by, also a relative one. /proc is hidden in a
// mount namespace of the test's own, which needs root.
TEST_F(MakerSkin, ARepackedProgramFindsItsPackageWithoutProc) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  std::ofstream(skin() + "/maker-only.txt") << "ours";
  ASSERT_EQ(runProgram({kPack, "--into", kKitview, skin(), "-o", out()}), 0);
  for (const std::string& start : {out(), std::string("./program")}) {
    SCOPED_TRACE(start);
    const std::string listed = dir_.file("list.out");
    ASSERT_EQ(
        runProgram({"unshare", "--mount", "--", "sh", "-c",
                    "mount -t tmpfs zk-no-proc /proc && test ! -e /proc/self/exe && cd \"$0\" && exec \"$1\" --list",
                    dir_.file("out"), start},
                   listed),
        0)
        << readFile(listed);
    EXPECT_NE(readFile(listed).find("maker-only.txt\n"), std::string::npos) << readFile(listed);
  }
}

TEST_F(MakerSkin, ABrokenPackageIsRefusedByFileAndFaultAndNothingIsWritten) {
  using Change = std::function<void(const std::string& skin)>;
  const auto replace = [](const char* file, std::string text, std::string replacement) -> Change {
    return [=](const std::string& skin) { zk::test::replaceInFile(skin + "/" + file, text, replacement); };
  };
  const auto write = [](const char* file, std::string content) -> Change {
    return [=](const std::string& skin) { std::ofstream(skin + "/" + file, std::ios::trunc) << content; };
  };
  const struct {
    const char* what;
    Change change;
    const char* file;  // named in the message, below the skin folder
    const char* fault; // the message's text
  } cases[] = {
      {"a layout that is no XML", replace("InstallMainWnd.xml", "<TabLayout ", "<TabLayout <"),
       "InstallMainWnd.xml:", "XML_ERROR"},
      {"an attribute no control has", replace("InstallSetting.xml", kMakerBackground, "bkcolour=\"#FF1E64C8\">"),
       "InstallSetting.xml:8:", "unknown attribute 'bkcolour'"},
      {"a colour that is none", replace("InstallSetting.xml", "#FF1E64C8", "#blue"),
       "InstallSetting.xml:8:", "bad value for attribute 'bkcolor'"},
      {"a language file with a control the kit lacks",
       replace("language/language_german.xml", "<Label name=\"install_btn\"", "<Slider name=\"install_btn\""),
       "language/language_german.xml:6:", "unknown control 'Slider'"},
      {"a picture that does not load", write("skin/logo.png", "not a picture"),
       "skin/logo.png:", "the picture does not load"},
      {"a configuration block that is no XML",
       replace("configure/configure.xml", "<Label name=\"Software_id\"", "<Label name=\"Software_id\" <"),
       "configure/configure.xml:", "XML_ERROR"},
      {"no configuration block", [](const std::string& skin) { fs::remove(skin + "/configure/configure.xml"); },
       "configure/configure.xml:", "missing: the product configuration block"},
      {"signing keys that are no keys",
       write("configure/signing_keys.pem", "-----BEGIN PUBLIC KEY-----\nnot base64\n-----END PUBLIC KEY-----\n"),
       "configure/signing_keys.pem:", "damaged PEM block"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string broken = dir_.file(std::string("broken/") + c.what);
    zk::test::copySkin(skin(), broken);
    c.change(broken);
    ASSERT_EQ(runProgram({kPack, "--into", kKitview, broken, "-o", out()}, dir_.file("pack.out")), 1);
    const std::string message = readFile(dir_.file("pack.out"));
    EXPECT_NE(message.find(broken + "/" + c.file), std::string::npos) << message;
    EXPECT_NE(message.find(c.fault), std::string::npos) << message;
    EXPECT_NE(message.find(out() + " not written"), std::string::npos) << message;
    EXPECT_TRUE(fs::is_empty(dir_.file("out"))) << "something was written";
  }
  // A program written before stays as it was.
  std::ofstream(out()) << "earlier";
  ASSERT_EQ(runProgram({kPack, "--into", kKitview, dir_.file("broken/no configuration block"), "-o", out()}), 1);
  EXPECT_EQ(readFile(out()), "earlier");
}

TEST_F(MakerSkin, AProgramWithoutAReplaceablePackageOrWrongUsageIsRefused) {
  std::ofstream(dir_.file("script")) << "#!/bin/sh\necho hello\n";
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    int code;
    std::string message;
  } cases[] = {
      {"a script", {"--into", dir_.file("script"), skin(), "-o", out()}, 2, "not an ELF executable"},
      {"a program without a package",
       {"--into", zk::kittest::toolPath("zk-skin-check"), skin(), "-o", out()},
       2,
       "no skin package section (.zk_skin)"},
      {"no program", {"--into", dir_.file("nothing"), skin(), "-o", out()}, 2, "cannot read " + dir_.file("nothing")},
      {"no skin", {"--into", kKitview, dir_.file("nothing"), "-o", out()}, 2, "no skin folder or package archive"},
      {"a skin archive that is none", {"--into", kKitview, dir_.file("script"), "-o", out()}, 1, "not a readable ZIP"},
      {"no output named", {"--into", kKitview, skin(), out()}, 64, "usage:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> argv = {kPack};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(runProgram(argv, dir_.file("pack.out")), c.code);
    const std::string message = readFile(dir_.file("pack.out"));
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_TRUE(fs::is_empty(dir_.file("out"))) << "something was written";
  }
}

} // namespace
