// zk-kitview: shows any window of the embedded skin package.
//
//   zk-kitview [options] LAYOUT     a real window (GTK); notifications are
//                                   printed as "notify TYPE SENDER WPARAM"
//   zk-kitview --png FILE LAYOUT    renders the window headless to FILE
//   zk-kitview --list               prints the package's entries
//
// Browse ("browser_btn") opens the folder dialog and prints "folder PATH".
// Options: --lang CODE (en ja zh es de fr ru pt) applies a language's texts;
// --select NAME=INDEX selects a tab of a TabLayout or an item of a Combo
// (repeatable); --set NAME.ATTRIBUTE=VALUE gives a control a layout
// attribute, as the program would at run time (a progress value, a text,
// "visible"; repeatable, applied last, so that a window can be shown in any
// of its states); --fill NAME=NUMBER fills the printf-style template that
// the control shows (its language text) with NUMBER, as the installer fills
// the progress line and the free space; --size W,H sets the client size; --package ZIP reads another
// package instead of the embedded one; --slideshow starts the running page's
// slideshow as the installer does (slide 1 with its caption, in the chosen
// language), after the other options. --grab-screen FILE saves the whole
// display as a PNG (for tests under Xvfb) and exits.
//
// Exit codes: 0 done, 1 the layout cannot be built (the kit's message) or a
// --set does not apply, 2 usage, package or display errors.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtk/gtk.h>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "installer/install_paths.h"
#include "installer/install_ui_mainwnd.h"
#include "installer/main_wnd_controls.h"
#include "kit/attribute_value.h"
#include "kit/combo.h"
#include "kit/embedded_package.h"
#include "kit/gtk_host.h"
#include "kit/headless_host.h"
#include "kit/skin_package.h"
#include "kit/tab_layout.h"
#include "kit/window_impl_base.h"
#include "ui/slide_show.h"
#include "zk_kitview_texts.h"

namespace {

using namespace zk::kit;

struct Options {
  std::string layout;
  std::string png;
  std::string package;
  std::string grab;
  int language = -1;
  bool list = false;
  bool slideshow = false;
  std::vector<std::pair<std::string, int>> selections;
  struct Assignment {
    std::string control;
    std::string attribute;
    std::string value;
  };
  std::vector<Assignment> assignments;
  std::vector<std::pair<std::string, double>> fills;
  std::optional<Size> size;
};

class KitViewWindow : public WindowImplBase {
public:
  KitViewWindow(std::string layout, const SkinPackage& package) : layout_(std::move(layout)), package_(package) {
    bindNotify("itemselect", [this](Notification& n) {
      if (n.senderName == "language_combox") zk::kitview::applyLanguage(package_, core(), static_cast<int>(n.wParam));
    });
    bindNotify("selectchanged", [this](Notification& n) {
      if (slideshow_) slideshow_->onSelectChanged(n.sender);
    });
  }

  // The running page's slideshow on "image_play" and its dots, made and run
  // by the code of the installer's main window, so that the slides carry the
  // captions of the language applied; false when the layout has none.
  bool startSlideShow() {
    using zk::installer::InstallUIMainWnd;
    zk::installer::MainWndControls controls;
    controls.bind(*this);
    if (controls.imagePlay == nullptr || controls.slideOptions.empty()) {
      std::fprintf(stderr, "zk-kitview: %s has no slideshow (image_play and its dots)\n", layout_.c_str());
      return false;
    }
    slideshow_ = std::make_unique<zk::ui::SlideShow>(*this, controls.imagePlay, controls.slideOptions,
                                                     InstallUIMainWnd::SLIDE_TIMER, kSlidePeriod,
                                                     InstallUIMainWnd::kWidth, InstallUIMainWnd::kSlideHeight);
    slideshow_->start();
    if (slideshow_->slidesFound() > 0) return true;
    std::fprintf(stderr, "zk-kitview: the package has no slide pictures\n");
    return false;
  }
  void onTimer(unsigned id) override {
    if (id == zk::installer::InstallUIMainWnd::SLIDE_TIMER && slideshow_) slideshow_->onSlideTimer();
    WindowImplBase::onTimer(id);
  }
  std::string windowClassName() const override { return "KITVIEW_UI_Frame"; }
  std::string skinFile() const override { return layout_; }

  void notify(Notification& n) override {
    std::printf("notify %s %s %lld\n", n.type.c_str(), n.senderName.empty() ? "-" : n.senderName.c_str(),
                static_cast<long long>(n.wParam));
    std::fflush(stdout);
    WindowImplBase::notify(n);
  }
  void onClick(Notification& n) override {
    if (n.senderName == "closebtn") {
      host().quit(0);
      return;
    }
    if (n.senderName == "browser_btn") {
      // The folder dialog, as the installer's Browse shows it.
      const auto folder = host().chooseFolder(hostWindow(), "/");
      std::printf("folder %s\n", folder ? folder->c_str() : "(cancelled)");
      std::fflush(stdout);
      if (Control* edit = findControl("install_file_path_edit"); edit && folder) edit->setText(*folder);
      return;
    }
    WindowImplBase::onClick(n);
  }
  bool onSysCommand(SysCommand command) override {
    if (command == SysCommand::close) {
      host().quit(0);
      return true;
    }
    return WindowImplBase::onSysCommand(command);
  }

private:
  // The installer's period for a setup program that is not an Inno Setup one.
  static constexpr uint32_t kSlidePeriod = 3000;

  std::string layout_;
  const SkinPackage& package_;
  std::unique_ptr<zk::ui::SlideShow> slideshow_;
};

int usage() {
  std::fprintf(
      stderr,
      "usage: zk-kitview [--lang CODE] [--select NAME=INDEX]... [--set NAME.ATTRIBUTE=VALUE]...\n"
      "                  [--fill NAME=NUMBER]... [--size W,H] [--slideshow] [--package ZIP] [--png FILE] LAYOUT\n"
      "       zk-kitview [--package ZIP] --list\n"
      "       zk-kitview --grab-screen FILE\n");
  return 2;
}

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--list") {
      options.list = true;
    } else if (arg == "--slideshow") {
      options.slideshow = true;
    } else if (arg == "--lang" && hasValue) {
      options.language = zk::kitview::languageIndex(argv[++i]);
      if (options.language < 0) return false;
    } else if (arg == "--png" && hasValue) {
      options.png = argv[++i];
    } else if (arg == "--package" && hasValue) {
      options.package = argv[++i];
    } else if (arg == "--grab-screen" && hasValue) {
      options.grab = argv[++i];
    } else if (arg == "--size" && hasValue) {
      options.size = parseSize(argv[++i]);
      if (!options.size) return false;
    } else if (arg == "--select" && hasValue) {
      const std::string value = argv[++i];
      const auto equals = value.find('=');
      const auto index = equals == std::string::npos ? std::nullopt : parseInt(value.substr(equals + 1));
      if (!index) return false;
      options.selections.emplace_back(value.substr(0, equals), *index);
    } else if (arg == "--fill" && hasValue) {
      const std::string value = argv[++i];
      const auto equals = value.find('=');
      char* end = nullptr;
      const double number = equals == std::string::npos ? 0.0 : std::strtod(value.c_str() + equals + 1, &end);
      if (end == nullptr || end == value.c_str() + equals + 1 || *end != '\0') return false;
      options.fills.emplace_back(value.substr(0, equals), number);
    } else if (arg == "--set" && hasValue) {
      const std::string value = argv[++i];
      const auto equals = value.find('=');
      const auto dot = value.substr(0, equals).find('.');
      if (equals == std::string::npos || dot == std::string::npos) return false;
      options.assignments.push_back(
          {value.substr(0, dot), value.substr(dot + 1, equals - dot - 1), value.substr(equals + 1)});
    } else if (!arg.starts_with("--") && options.layout.empty()) {
      options.layout = arg;
    } else {
      return false;
    }
  }
  return options.list || !options.grab.empty() || !options.layout.empty();
}

int grabScreen(const std::string& file) {
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "zk-kitview: no display to grab\n");
    return 2;
  }
  GdkWindow* root = gdk_get_default_root_window();
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
  const bool saved = shot && gdk_pixbuf_save(shot, file.c_str(), "png", nullptr, nullptr);
  if (shot) g_object_unref(shot);
  if (!saved) std::fprintf(stderr, "zk-kitview: cannot save %s\n", file.c_str());
  return saved ? 0 : 2;
}

void applySelections(const Options& options, KitViewWindow& window) {
  for (const auto& [name, index] : options.selections) {
    if (auto* tab = window.findControl<TabLayout>(name)) {
      tab->selectItem(index);
    } else if (auto* combo = window.findControl<Combo>(name)) {
      combo->selectItem(index);
    } else {
      std::fprintf(stderr, "zk-kitview: no tab layout or combo named %s\n", name.c_str());
    }
  }
}

// Every assignment and every fill must land: a picture of a state that silently lacks one
// part of it would show something the program never shows.
bool applyAssignments(const Options& options, KitViewWindow& window) {
  for (const auto& [name, attribute, value] : options.assignments) {
    Control* control = window.findControl(name);
    if (control == nullptr) {
      std::fprintf(stderr, "zk-kitview: no control named %s\n", name.c_str());
      return false;
    }
    const AttributeResult result = control->setAttribute(attribute, value);
    if (result != AttributeResult::ok) {
      std::fprintf(stderr, "zk-kitview: %s: %s attribute %s=\"%s\"\n", name.c_str(),
                   result == AttributeResult::unknown ? "unknown" : "bad value for", attribute.c_str(), value.c_str());
      return false;
    }
  }
  for (const auto& [name, number] : options.fills) {
    Control* control = window.findControl(name);
    const std::string filled = control ? zk::installer::formatWithDouble(control->text(), number) : std::string();
    if (control == nullptr || filled == control->text()) {
      std::fprintf(stderr, "zk-kitview: %s shows no template to fill\n", name.c_str());
      return false;
    }
    control->setText(filled);
  }
  return true;
}

} // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) return usage();
  if (!options.grab.empty()) return grabScreen(options.grab);

  SkinPackage fromFile;
  const SkinPackage* package = &embeddedSkinPackage();
  if (!options.package.empty()) {
    const PackageResult opened = fromFile.openFile(options.package);
    if (opened != PackageResult::ok) {
      std::fprintf(stderr, "zk-kitview: %s: %s\n", options.package.c_str(), describe(opened));
      return 2;
    }
    package = &fromFile;
  } else if (!package->isOpen()) {
    std::fprintf(stderr, "zk-kitview: the embedded skin package cannot be read\n");
    return 2;
  }
  if (options.list) {
    for (const std::string& entry : package->entries()) std::printf("%s\n", entry.c_str());
    return 0;
  }

  std::unique_ptr<Host> host;
  if (options.png.empty()) {
    host = GtkHost::create();
    if (!host) {
      std::fprintf(stderr, "zk-kitview: cannot open a display (use --png FILE to render without one)\n");
      return 2;
    }
  } else {
    host = std::make_unique<HeadlessHost>();
  }
  host->setPackage(package);
  KitViewWindow window(options.layout, *package);
  if (!window.create(*host, nullptr, {"zk-kitview: " + options.layout})) return 1;
  if (auto* languages = window.findControl<Combo>("language_combox"); languages && options.language >= 0) {
    languages->selectItem(options.language);
  }
  if (options.language >= 0 && !zk::kitview::applyLanguage(*package, window.core(), options.language)) {
    std::fprintf(stderr, "zk-kitview: no texts for language %s\n",
                 std::string(zk::kitview::languageCode(options.language)).c_str());
  }
  applySelections(options, window);
  if (!applyAssignments(options, window)) return 1;
  if (options.size) window.resizeClient(options.size->width, options.size->height);
  if (options.slideshow && !window.startSlideShow()) return 1;

  if (!options.png.empty()) {
    if (!window.core().renderToPng(options.png)) {
      std::fprintf(stderr, "zk-kitview: cannot write %s\n", options.png.c_str());
      return 2;
    }
    return 0;
  }
  window.centerWindow();
  window.showWindow(true, true);
  const Rect r = window.windowRect();
  std::printf("window %d %d %d %d\n", r.left, r.top, r.width(), r.height());
  std::fflush(stdout);
  return host->run();
}
