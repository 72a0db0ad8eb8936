// The windows of the shipped skin package on the headless host: built,
// looked up, clicked through, and rendered in English, Japanese and Russian
// (the PNGs stay in build/tests/kit_artefacts/).
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include "kit/combo.h"
#include "kit/edit.h"
#include "kit/embedded_package.h"
#include "kit/headless_host.h"
#include "kit/label.h"
#include "kit/layout_builder.h"
#include "kit/option.h"
#include "kit/progress.h"
#include "kit/tab_layout.h"
#include "kit_fixtures.h"
#include "recording_window.h"

namespace {

using namespace zk::kit;
using zk::kittest::Received;
using zk::kittest::RecordingWindow;

class SkinWindows : public ::testing::Test {
protected:
  SkinWindows() { host.setPackage(&embeddedSkinPackage()); }

  // The texts of a language file's "install_page", applied by name from the
  // last to the first, as the main window does.
  static void applyTexts(WindowCore& core, const std::string& file) {
    BuiltLayout texts;
    ASSERT_EQ(LayoutBuilder(embeddedSkinPackage()).build(file, texts), BuildResult::ok) << file;
    auto* group = dynamic_cast<Container*>(texts.root->findByName("install_page"));
    ASSERT_NE(group, nullptr) << file;
    for (int i = group->count() - 1; i >= 0; --i) {
      if (Control* target = core.findControl(group->childAt(i)->name())) target->setText(group->childAt(i)->text());
    }
  }

  HeadlessHost host;
};

TEST_F(SkinWindows, EveryWindowBuildsWithItsNamedControls) {
  const struct {
    const char* layout;
    Size size;
    std::vector<const char*> names;
    // Laid out by hand: the control names as a block.
    // clang-format off
  } cases[] = {
      {"InstallMainWnd.xml",
       {650, 560},
       {"closebtn", "minbtn", "main_tablayout", "install_file_path_edit", "install_progress", "install_label",
        "space_need", "space_free", "install_setting", "license_link", "license_checkbox", "set_layout", "page_layout",
        "install_btn", "license_english", "license_japanese", "license_text", "license_text_layout",
        "language_combox", "select_language_text", "install_path_text", "browser_btn", "image_play",
        "backgroudlayout", "image_play_option1", "image_play_option2", "image_play_option3", "start_app",
        "finish_label", "install_minbtn", "Site_id", "ProductSize", "anima_text_1"}},
      {"MessageBox.xml",
       {500, 190},
       {"closebtn", "minbtn", "btn_yes", "btn_no", "msg_describe", "msg_question", "iconimage"}},
      {"transWnd.xml", {320, 320}, {"foreImage", "outImage", "version"}},
      {"Connecting.xml", {460, 170}, {"connecting_logo", "connecting_text", "connecting_cancel"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    RecordingWindow window(c.layout);
    ASSERT_TRUE(window.create(host, nullptr, {c.layout})) << c.layout;
    EXPECT_EQ(window.initCount, 1);
    EXPECT_EQ(window.windowRect().width(), c.size.width) << c.layout;
    EXPECT_EQ(window.windowRect().height(), c.size.height) << c.layout;
    for (const char* name : c.names) EXPECT_NE(window.findControl(name), nullptr) << c.layout << " " << name;
    EXPECT_EQ(window.findControl("no_such_control"), nullptr);
  }
  // The waiting window asks for transparency from its layout.
  RecordingWindow waiting("transWnd.xml");
  ASSERT_TRUE(waiting.create(host, nullptr, {"alientWnd"}));
  EXPECT_TRUE(static_cast<HeadlessWindow*>(waiting.hostWindow())->isTransparent());
}

TEST_F(SkinWindows, MainWindowClicksThroughTabsAndControls) {
  RecordingWindow window("InstallMainWnd.xml");
  ASSERT_TRUE(window.create(host, nullptr, {"Zendrik Setup"}));
  WindowCore& core = window.core();
  auto* main = window.findControl<TabLayout>("main_tablayout");
  auto* panel = window.findControl<TabLayout>("set_layout");
  auto* pages = window.findControl<TabLayout>("page_layout");
  ASSERT_TRUE(main && panel && pages);
  EXPECT_EQ(main->currentSelection(), 0);
  EXPECT_EQ(panel->currentSelection(), 1);

  // A button click arrives with the sender's name.
  ASSERT_TRUE(core.click("install_setting"));
  ASSERT_TRUE(core.click("install_btn"));
  EXPECT_EQ(window.of("click"), (std::vector<Received>{{"click", "install_setting"}, {"click", "install_btn"}}));

  // The licence box: "click" comes while it still shows the old state, then
  // it toggles and raises "selectchanged".
  auto* licence = window.findControl<CheckBox>("license_checkbox");
  ASSERT_TRUE(licence->isChecked());
  window.received.clear();
  bool checkedDuringClick = false;
  window.hook = [&](Notification& n) {
    if (n.type == "click") checkedDuringClick = licence->isChecked();
  };
  ASSERT_TRUE(core.click("license_checkbox"));
  window.hook = nullptr;
  EXPECT_TRUE(checkedDuringClick);
  EXPECT_EQ(window.received,
            (std::vector<Received>{{"click", "license_checkbox"}, {"selectchanged", "license_checkbox", 0}}));
  EXPECT_FALSE(licence->isChecked());

  // A disabled button takes no click.
  window.findControl("install_btn")->setEnabled(false);
  window.received.clear();
  EXPECT_TRUE(core.click("install_btn"));
  EXPECT_TRUE(window.of("click").empty());

  // The running page hides the setting page's controls; its dots are one group.
  main->selectItem(1);
  EXPECT_FALSE(core.click("install_btn")) << "hidden";
  auto* dot1 = window.findControl<Option>("image_play_option1");
  auto* dot3 = window.findControl<Option>("image_play_option3");
  window.received.clear();
  ASSERT_TRUE(core.click("image_play_option3"));
  EXPECT_TRUE(dot3->isSelected());
  EXPECT_FALSE(dot1->isSelected());
  EXPECT_EQ(window.of("selectchanged"), (std::vector<Received>{{"selectchanged", "image_play_option3", 1}}));
  // Selecting the lit dot again still notifies.
  dot3->setSelected(true);
  EXPECT_EQ(window.of("selectchanged").size(), 2u);

  // Back to the first tab: the finish sub-page shows Start instead of Install.
  main->selectItem(0);
  pages->selectItem(1);
  window.received.clear();
  EXPECT_FALSE(core.click("install_btn"));
  EXPECT_TRUE(core.click("start_app"));
  EXPECT_EQ(window.of("click"), (std::vector<Received>{{"click", "start_app"}}));
}

TEST_F(SkinWindows, LanguageListEditAndProgress) {
  RecordingWindow window("InstallMainWnd.xml");
  ASSERT_TRUE(window.create(host, nullptr, {"Zendrik Setup"}));
  WindowCore& core = window.core();
  auto* languages = window.findControl<Combo>("language_combox");
  ASSERT_NE(languages, nullptr);
  EXPECT_EQ(languages->count(), 8);
  EXPECT_EQ(languages->currentSelection(), 0);

  // Choosing German in the drop-down box: "itemselect" with new and old index.
  ASSERT_TRUE(core.chooseItem("language_combox", 4));
  EXPECT_EQ(window.of("itemselect"), (std::vector<Received>{{"itemselect", "language_combox", 4, 0}}));
  EXPECT_EQ(core.dropListOwner(), nullptr) << "closed after the choice";
  // The hidden Chinese item cannot be chosen; selecting from code the same
  // item raises nothing.
  EXPECT_FALSE(core.chooseItem("language_combox", 2));
  languages->selectItem(4);
  EXPECT_EQ(window.of("itemselect").size(), 1u);

  ASSERT_TRUE(core.typeText("install_file_path_edit", "/srv/Apps"));
  EXPECT_EQ(window.findControl("install_file_path_edit")->text(), "/srv/Apps");
  EXPECT_EQ(window.of("textchanged").size(), 9u);
  core.key(0xff08 /* BackSpace */, "");
  EXPECT_EQ(window.findControl("install_file_path_edit")->text(), "/srv/App");

  auto* progress = window.findControl<Progress>("install_progress");
  ASSERT_NE(progress, nullptr);
  window.findControl<TabLayout>("main_tablayout")->selectItem(1);
  core.ensureLayout();
  progress->setValue(50);
  EXPECT_EQ(progress->filledRect().width(), progress->rect().width() / 2);
}

TEST_F(SkinWindows, LicenceLinkRaisesLinkOnlyOnItsRun) {
  RecordingWindow window("InstallMainWnd.xml");
  ASSERT_TRUE(window.create(host, nullptr, {"Zendrik Setup"}));
  WindowCore& core = window.core();
  core.ensureLayout();
  auto* link = window.findControl<Label>("license_link");
  ASSERT_NE(link, nullptr);
  const auto rects = link->linkRects(0);
  ASSERT_FALSE(rects.empty());
  const Rect run = rects.front();
  EXPECT_TRUE(link->rect().contains({run.left, run.top}));
  EXPECT_GT(run.left, link->rect().left + 100) << "the link follows the sentence";

  ASSERT_TRUE(core.clickLink("license_link", 0));
  EXPECT_EQ(window.of("link"), (std::vector<Received>{{"link", "license_link", 0}}));
  // The plain part of the sentence and the blank after the link raise nothing.
  core.clickAt({link->rect().left + 10, run.top + run.height() / 2});
  core.clickAt({run.right + 3, run.top + run.height() / 2});
  EXPECT_EQ(window.of("link").size(), 1u);
  EXPECT_TRUE(window.of("click").empty());
  // A link is pressed, not dragged: the caption area does not take it.
  EXPECT_FALSE(core.startsCaptionDrag(run.center()));
}

TEST_F(SkinWindows, CaptionAreaDragsExceptOverControlsThatTakePresses) {
  RecordingWindow window("InstallMainWnd.xml");
  ASSERT_TRUE(window.create(host, nullptr, {"Zendrik Setup"}));
  WindowCore& core = window.core();
  core.ensureLayout();
  const Rect install = window.findControl("install_btn")->rect();
  const Rect close = window.findControl("closebtn")->rect();
  const struct {
    Point at;
    bool drags;
  } cases[] = {
      {{100, 100}, true},        // background of the top area
      {{320, 60}, true},         // the logo, a label
      {install.center(), false}, // a button
      {close.center(), false},   // the close button
      {{100, 330}, false},       // below the caption area (310)
      {{100, 450}, false},       // the panel
  };
  for (const auto& c : cases) EXPECT_EQ(core.startsCaptionDrag(c.at), c.drags) << c.at.x << "," << c.at.y;

  RecordingWindow waiting("transWnd.xml");
  ASSERT_TRUE(waiting.create(host, nullptr, {"alientWnd"}));
  EXPECT_TRUE(waiting.core().startsCaptionDrag({5, 5})) << "the whole waiting window drags";
  EXPECT_TRUE(waiting.core().startsCaptionDrag({160, 300}));
}

TEST_F(SkinWindows, TextsOfEveryLanguageHaveRealGlyphs) {
  const char* files[] = {"language\\language_english.xml", "language\\language_japanese.xml",
                         "language\\language_chinese.xml", "language\\language_spanish.xml",
                         "language\\language_german.xml",  "language\\language_french.xml",
                         "language\\language_russian.xml", "language\\language_portuguese.xml"};
  for (const char* file : files) {
    RecordingWindow window("InstallMainWnd.xml");
    ASSERT_TRUE(window.create(host, nullptr, {"Zendrik Setup"}));
    applyTexts(window.core(), file);
    int texts = 0;
    window.core().forEachControl([&](Control& control) {
      auto* label = dynamic_cast<Label*>(&control);
      if (!label || label->text().empty()) return;
      ++texts;
      EXPECT_EQ(label->layoutText().unknownGlyphs(), 0) << file << " " << label->name();
    });
    EXPECT_GT(texts, 15) << file;
  }
}

TEST_F(SkinWindows, RenderedWindowsShowTheirTexts) {
  const struct {
    const char* code;
    const char* file;
  } languages[] = {{"en", "language\\language_english.xml"},
                   {"ja", "language\\language_japanese.xml"},
                   {"ru", "language\\language_russian.xml"}};
  // Labels whose rectangles must hold text pixels in every language.
  const char* labelled[] = {"install_btn",          "license_link",      "install_setting",
                            "select_language_text", "install_path_text", "browser_btn"};
  for (const auto& language : languages) {
    RecordingWindow window("InstallMainWnd.xml");
    ASSERT_TRUE(window.create(host, nullptr, {"Zendrik Setup"}));
    WindowCore& core = window.core();
    applyTexts(core, language.file);
    const std::string png = zk::kittest::artefactFolder() + "main_" + language.code + ".png";
    ASSERT_TRUE(core.renderToPng(png));
    SurfacePtr withText = core.render();
    ASSERT_EQ(cairo_image_surface_get_width(withText.get()), 650);
    ASSERT_EQ(cairo_image_surface_get_height(withText.get()), 560);
    EXPECT_GT(zk::kittest::distinctColours(withText.get(), {0, 0, 650, 560}), 200) << "not blank";
    for (const char* name : labelled) {
      Control* control = core.findControl(name);
      const std::string text = control->text();
      control->setText("");
      SurfacePtr without = core.render();
      control->setText(text);
      const int changed = zk::kittest::differingPixels(withText.get(), without.get(), control->rect());
      EXPECT_GT(changed, 40) << language.code << " " << name;
    }
  }

  // The other windows, and the running page at the size it is shown.
  const struct {
    const char* layout;
    const char* png;
    int minColours;
  } windows[] = {{"MessageBox.xml", "messagebox.png", 100}, {"transWnd.xml", "waiting.png", 100}};
  for (const auto& w : windows) {
    RecordingWindow window(w.layout);
    ASSERT_TRUE(window.create(host, nullptr, {w.layout}));
    ASSERT_TRUE(window.core().renderToPng(zk::kittest::artefactFolder() + w.png));
    SurfacePtr surface = window.core().render();
    const Size size = window.core().clientSize();
    EXPECT_GT(zk::kittest::distinctColours(surface.get(), {0, 0, size.width, size.height}), w.minColours) << w.layout;
  }
  RecordingWindow waiting("transWnd.xml");
  ASSERT_TRUE(waiting.create(host, nullptr, {"alientWnd"}));
  SurfacePtr clear = waiting.core().render();
  EXPECT_EQ(zk::kittest::pixelAt(clear.get(), 0, 0) >> 24, 0u) << "the corner of the waiting window is transparent";
  EXPECT_EQ(zk::kittest::pixelAt(clear.get(), 160, 160) >> 24, 255u);

  RecordingWindow running("InstallMainWnd.xml");
  ASSERT_TRUE(running.create(host, nullptr, {"Zendrik Setup"}));
  running.findControl<TabLayout>("main_tablayout")->selectItem(1);
  running.findControl<Progress>("install_progress")->setValue(40);
  running.resizeClient(650, 360);
  ASSERT_TRUE(running.core().renderToPng(zk::kittest::artefactFolder() + "running.png"));
  SurfacePtr surface = running.core().render();
  EXPECT_EQ(cairo_image_surface_get_height(surface.get()), 360);
  const Rect bar = running.findControl("install_progress")->rect();
  // The fill shows left of 40 % and the track right of it.
  EXPECT_NE(zk::kittest::pixelAt(surface.get(), bar.left + bar.width() / 5, bar.center().y),
            zk::kittest::pixelAt(surface.get(), bar.left + bar.width() * 4 / 5, bar.center().y));
}

// The main window has round corners: the outermost pixel of each corner
// stays clear and its neighbours are painted. The message box has none.
TEST_F(SkinWindows, OnlyTheMainWindowHasRoundCorners) {
  const struct {
    const char* layout;
    uint32_t cornerAlpha;
  } windows[] = {{"InstallMainWnd.xml", 0u}, {"MessageBox.xml", 255u}};
  for (const auto& w : windows) {
    RecordingWindow window(w.layout);
    ASSERT_TRUE(window.create(host, nullptr, {w.layout}));
    SurfacePtr surface = window.core().render();
    const Size size = window.core().clientSize();
    const int right = size.width - 1;
    const int bottom = size.height - 1;
    for (Point corner : {Point{0, 0}, Point{right, 0}, Point{0, bottom}, Point{right, bottom}}) {
      EXPECT_EQ(zk::kittest::pixelAt(surface.get(), corner.x, corner.y) >> 24, w.cornerAlpha)
          << w.layout << " " << corner.x << "," << corner.y;
    }
    for (Point next : {Point{1, 0}, Point{0, 1}, Point{right - 1, bottom}, Point{right, bottom - 1}}) {
      EXPECT_EQ(zk::kittest::pixelAt(surface.get(), next.x, next.y) >> 24, 255u) << w.layout << " " << next.x;
    }
  }
}

// A button that took the focus with a click answers Return and Space while it
// shows; once a page switch hides it, keys no longer press it.
TEST_F(SkinWindows, KeysPressOnlyAFocusedButtonThatStillShows) {
  RecordingWindow window("InstallMainWnd.xml");
  ASSERT_TRUE(window.create(host, nullptr, {"Zendrik Setup"}));
  WindowCore& core = window.core();
  ASSERT_TRUE(core.click("install_btn"));
  core.key(GDK_KEY_Return, "");
  EXPECT_EQ(window.of("click").size(), 2u);

  window.findControl<TabLayout>("main_tablayout")->selectItem(1);
  window.received.clear();
  core.key(GDK_KEY_Return, "");
  core.key(GDK_KEY_space, " ");
  EXPECT_TRUE(window.of("click").empty());
}

} // namespace
