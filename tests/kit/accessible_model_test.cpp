// The accessible tree of the shipped windows on the headless host: what a
// screen reader is told (roles, names, states, places, values) and what its
// actions do, and the keyboard's way through the same controls.
#include <algorithm>
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include "kit/accessible_model.h"
#include "kit/combo.h"
#include "kit/embedded_package.h"
#include "kit/headless_host.h"
#include "kit/option.h"
#include "kit/progress.h"
#include "kit/tab_layout.h"
#include "kit_fixtures.h"
#include "recording_window.h"

namespace {

using namespace zk::kit;
using zk::kittest::Received;
using zk::kittest::RecordingWindow;

struct Found {
  AccessibleNode node;
  AccessibleRole role;
  std::string name;
  int depth = 0;
};

void walk(const WindowCore& core, const std::optional<AccessibleNode>& parent, int depth, std::vector<Found>& out) {
  for (const AccessibleNode& child : accessibleChildren(core, parent)) {
    out.push_back({child, accessibleRole(child), accessibleName(core, child), depth});
    walk(core, child, depth + 1, out);
  }
}

// Every object of the window's tree, depth first.
std::vector<Found> treeOf(WindowCore& core) {
  core.ensureLayout();
  std::vector<Found> all;
  walk(core, std::nullopt, 0, all);
  return all;
}

std::optional<Found> findIn(WindowCore& core, AccessibleRole role, const std::string& name) {
  for (const Found& f : treeOf(core)) {
    if (f.role == role && f.name == name) return f;
  }
  return std::nullopt;
}

class AccessibleTree : public ::testing::Test {
protected:
  AccessibleTree() { host.setPackage(&embeddedSkinPackage()); }

  WindowCore& open(RecordingWindow& window) {
    EXPECT_TRUE(window.create(host, nullptr, {"Zendrik Setup"}));
    window.core().ensureLayout();
    return window.core();
  }

  HeadlessHost host;
};

TEST_F(AccessibleTree, MainWindowShowsItsControlsWithRolesAndNames) {
  RecordingWindow window("InstallMainWnd.xml");
  WindowCore& core = open(window);
  const struct {
    AccessibleRole role;
    const char* name;
    const char* control;
  } expected[] = {
      {AccessibleRole::pushButton, "Minimize", "minbtn"},
      {AccessibleRole::pushButton, "Close", "closebtn"},
      {AccessibleRole::pushButton, "Install", "install_btn"},
      // A check box without a text of its own is named by the text after it.
      {AccessibleRole::checkBox, "I've read and agreed to Zendrik License Agreement", "license_checkbox"},
      {AccessibleRole::label, "I've read and agreed to Zendrik License Agreement", "license_link"},
      {AccessibleRole::link, "Zendrik License Agreement", "license_link"},
      {AccessibleRole::pushButton, "Install Setting", "install_setting"},
      // A list and a field are named by the text before them.
      {AccessibleRole::comboBox, "Select Language :", "language_combox"},
      {AccessibleRole::list, "Select Language :", "language_combox"},
      {AccessibleRole::listItem, "English", nullptr},
      {AccessibleRole::listItem, "Русский", nullptr},
      {AccessibleRole::textEntry, "Installation Path:", "install_file_path_edit"},
      {AccessibleRole::pushButton, "Browse", "browser_btn"},
      {AccessibleRole::checkBox, "Agreed to participate in the customer experience improvement plan!",
       "agree_improvement_checkbox"},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.name);
    const auto found = findIn(core, e.role, e.name);
    ASSERT_TRUE(found);
    if (e.control) {
      EXPECT_EQ(found->node.control, window.findControl(e.control));
    }
  }

  const auto tree = treeOf(core);
  std::vector<std::string> items;
  std::vector<std::string> names;
  for (const Found& f : tree) {
    if (f.role == AccessibleRole::listItem) items.push_back(f.name);
    names.push_back(f.name);
  }
  // The hidden Chinese item is not read out; the others are, in order.
  EXPECT_EQ(items,
            (std::vector<std::string>{"English", "日本語", "Español", "Deutsch", "Français", "Русский", "Português"}));
  // Hidden controls (the slide captions, the running page, the data tab)
  // are not in the tree.
  for (const char* hidden : {"Transfer your music, photos, videos, contacts, and so on as you want", "Hide", "Start"}) {
    EXPECT_EQ(std::count(names.begin(), names.end(), hidden), 0) << hidden;
  }
  // Reading order: the title buttons before Install, Install before the
  // panel's controls.
  const auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
  EXPECT_LT(at("Close"), at("Install"));
  EXPECT_LT(at("Install"), at("Install Setting"));
  EXPECT_LT(at("Install Setting"), at("Browse"));
  // Only objects with something to tell: no unnamed plain layouts, no
  // nameless images except the pages of tab layouts.
  for (const Found& f : tree) {
    if (f.role == AccessibleRole::pageTab || f.role == AccessibleRole::pageTabList) continue;
    EXPECT_FALSE(f.name.empty()) << static_cast<int>(f.role) << " at depth " << f.depth;
  }
}

TEST_F(AccessibleTree, StatesFollowTheControls) {
  RecordingWindow window("InstallMainWnd.xml");
  WindowCore& core = open(window);
  const AccessibleNode licence{window.findControl("license_checkbox")};
  const AccessibleNode install{window.findControl("install_btn")};
  const AccessibleNode languages{window.findControl("language_combox")};

  AccessibleStates s = accessibleStates(core, licence);
  EXPECT_TRUE(s.checkable && s.checked && s.enabled && s.visible && s.showing && s.focusable);
  EXPECT_FALSE(s.focused);
  ASSERT_TRUE(core.click("license_checkbox"));
  s = accessibleStates(core, licence);
  EXPECT_FALSE(s.checked);
  EXPECT_TRUE(s.focused);

  window.findControl("install_btn")->setEnabled(false);
  EXPECT_FALSE(accessibleStates(core, install).enabled);

  // The list's items are there to be read while it is closed, and show
  // (with a place on screen) once it is open.
  const auto items = accessibleChildren(core, AccessibleNode{languages.control, AccessibleNode::Part::list});
  ASSERT_EQ(items.size(), 7u);
  EXPECT_TRUE(accessibleStates(core, items[0]).selected);
  EXPECT_FALSE(accessibleStates(core, items[0]).showing);
  EXPECT_TRUE(accessibleRect(core, items[0]).empty());
  EXPECT_FALSE(accessibleStates(core, languages).expanded);
  ASSERT_TRUE(accessibleActivate(core, languages));
  EXPECT_TRUE(accessibleStates(core, languages).expanded);
  EXPECT_TRUE(accessibleStates(core, items[1]).showing);
  const Rect item = accessibleRect(core, items[1]);
  EXPECT_FALSE(item.empty());
  EXPECT_TRUE(core.dropList()->rect().contains(item.center()));

  // Places are the controls' rectangles in the window.
  EXPECT_EQ(accessibleRect(core, install), window.findControl("install_btn")->rect());
}

TEST_F(AccessibleTree, ActionsDoWhatAClickDoes) {
  RecordingWindow window("InstallMainWnd.xml");
  WindowCore& core = open(window);
  auto* languages = window.findControl<Combo>("language_combox");
  const AccessibleNode list{languages, AccessibleNode::Part::list};

  const struct {
    AccessibleNode node;
    const char* action;
    Received raised;
  } cases[] = {
      {{window.findControl("install_btn")}, "click", {"click", "install_btn"}},
      {{window.findControl("license_checkbox")}, "toggle", {"click", "license_checkbox"}},
      {{window.findControl("license_link"), AccessibleNode::Part::link, 0}, "click", {"link", "license_link", 0}},
      {accessibleChildren(core, list)[3], "select", {"itemselect", "language_combox", 4, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    window.received.clear();
    EXPECT_EQ(accessibleActionName(c.node), c.action);
    ASSERT_TRUE(accessibleActivate(core, c.node));
    ASSERT_FALSE(window.of(c.raised.type).empty());
    EXPECT_EQ(window.of(c.raised.type).front(), c.raised);
  }
  EXPECT_FALSE(window.findControl<Option>("license_checkbox")->isSelected());
  EXPECT_EQ(languages->currentSelection(), 4);

  // Nothing happens to a label, a hidden or a disabled control.
  window.received.clear();
  EXPECT_FALSE(accessibleActivate(core, {window.findControl("select_language_text")}));
  EXPECT_FALSE(accessibleActivate(core, {window.findControl("start_app")}));
  window.findControl("browser_btn")->setEnabled(false);
  EXPECT_FALSE(accessibleActivate(core, {window.findControl("browser_btn")}));
  EXPECT_TRUE(window.of("click").empty());
}

TEST_F(AccessibleTree, PagesAndProgressAreReadAsTheyChange) {
  RecordingWindow window("InstallMainWnd.xml");
  WindowCore& core = open(window);
  EXPECT_FALSE(findIn(core, AccessibleRole::progressBar, ""));
  window.findControl<TabLayout>("main_tablayout")->selectItem(1);
  const auto progress = findIn(core, AccessibleRole::progressBar, "");
  ASSERT_TRUE(progress);
  EXPECT_FALSE(findIn(core, AccessibleRole::pushButton, "Install")) << "the setting page is gone";
  EXPECT_TRUE(findIn(core, AccessibleRole::pushButton, "Hide"));
  // The slideshow's dots say which picture they show.
  for (const char* dot : {"1", "2", "3"}) EXPECT_TRUE(findIn(core, AccessibleRole::radioButton, dot)) << dot;
  EXPECT_TRUE(accessibleStates(core, findIn(core, AccessibleRole::radioButton, "1")->node).checked);
  window.findControl<Progress>("install_progress")->setValue(37);
  EXPECT_EQ(accessibleValue(progress->node), (AccessibleValue{0, 100, 37}));
  EXPECT_FALSE(accessibleValue({window.findControl("install_btn")}));

  // The progress line is read without its markup.
  window.findControl("install_label")->setText("{f 4}{c #000000}Installing, please wait...{/c} {/f}{f 0}37%{/f}");
  const auto line = findIn(core, AccessibleRole::label, "Installing, please wait... 37%");
  ASSERT_TRUE(line);
  EXPECT_EQ(accessibleText(line->node), "Installing, please wait... 37%");
}

TEST_F(AccessibleTree, MessageBoxReadsItsTextAndButtons) {
  RecordingWindow window("MessageBox.xml");
  WindowCore& core = open(window);
  const auto text = findIn(core, AccessibleRole::label, "Are you sure to cancel installation?");
  ASSERT_TRUE(text);
  EXPECT_TRUE(accessibleStates(core, text->node).multiLine);
  for (const char* button : {"Close", "Yes", "No"}) EXPECT_TRUE(findIn(core, AccessibleRole::pushButton, button));
  EXPECT_FALSE(findIn(core, AccessibleRole::pushButton, "Minimize")) << "hidden in this layout";
}

// Tab and Shift+Tab go through every control that the mouse can use, in
// reading order, the link of the licence text among them; the focus mark
// shows after Tab and goes with the next press of the pointer.
TEST_F(AccessibleTree, TabGoesThroughTheControlsInReadingOrder) {
  RecordingWindow window("InstallMainWnd.xml");
  WindowCore& core = open(window);
  const std::vector<std::string> order = {"minbtn",          "closebtn",
                                          "install_btn",     "license_checkbox",
                                          "license_link",    "install_setting",
                                          "language_combox", "install_file_path_edit",
                                          "browser_btn",     "agree_improvement_checkbox"};
  EXPECT_FALSE(core.showsFocusMark());
  const SurfacePtr before = core.render();
  for (const std::string& name : order) {
    ASSERT_TRUE(core.key(GDK_KEY_Tab, ""));
    ASSERT_NE(core.focus(), nullptr);
    EXPECT_EQ(core.focus()->name(), name);
  }
  ASSERT_TRUE(core.key(GDK_KEY_Tab, ""));
  EXPECT_EQ(core.focus()->name(), order.front()) << "round again";
  ASSERT_TRUE(core.key(GDK_KEY_ISO_Left_Tab, ""));
  EXPECT_EQ(core.focus()->name(), order.back()) << "Shift+Tab goes back";

  // The mark: painted around the focused control, gone after a click.
  EXPECT_TRUE(core.showsFocusMark());
  for (int i = 0; i < 3; ++i) core.key(GDK_KEY_Tab, "");
  ASSERT_EQ(core.focus()->name(), "install_btn");
  const Rect install = window.findControl("install_btn")->rect();
  const Rect ring{install.left - 3, install.top - 3, install.right + 3, install.bottom + 3};
  const SurfacePtr marked = core.render();
  EXPECT_GT(zk::kittest::differingPixels(before.get(), marked.get(), ring), 100);
  EXPECT_EQ(zk::kittest::differingPixels(before.get(), marked.get(), {0, 0, 650, install.top - 4}), 0);
  ASSERT_TRUE(core.click("license_checkbox"));
  EXPECT_FALSE(core.showsFocusMark());
  ASSERT_TRUE(core.click("license_checkbox"));
  EXPECT_EQ(zk::kittest::differingPixels(before.get(), core.render().get(), ring), 0);
}

// With the keyboard alone: Space and Enter act, the arrows choose in the
// language list, Enter follows the licence link, and keys that no control
// takes reach the window.
TEST_F(AccessibleTree, KeysActOnTheFocusedControl) {
  RecordingWindow window("InstallMainWnd.xml");
  WindowCore& core = open(window);
  auto* languages = window.findControl<Combo>("language_combox");
  const auto focusOn = [&](const char* name) {
    for (int i = 0; i < 20 && !(core.focus() && core.focus()->name() == name); ++i) core.key(GDK_KEY_Tab, "");
    ASSERT_EQ(core.focus()->name(), name);
  };

  focusOn("license_checkbox");
  core.key(GDK_KEY_space, " ");
  EXPECT_FALSE(window.findControl<Option>("license_checkbox")->isSelected());
  core.key(GDK_KEY_Return, "");
  EXPECT_TRUE(window.findControl<Option>("license_checkbox")->isSelected());

  focusOn("license_link");
  window.received.clear();
  EXPECT_TRUE(core.key(GDK_KEY_Return, ""));
  EXPECT_EQ(window.of("link"), (std::vector<Received>{{"link", "license_link", 0, 0}}));

  focusOn("language_combox");
  core.key(GDK_KEY_Down, "");
  core.key(GDK_KEY_Down, "");
  EXPECT_EQ(languages->currentSelection(), 3) << "the hidden item is passed over";
  core.key(GDK_KEY_Up, "");
  EXPECT_EQ(languages->currentSelection(), 1);
  core.key(GDK_KEY_space, " ");
  EXPECT_EQ(core.dropListOwner(), languages);
  core.key(GDK_KEY_Return, "");
  EXPECT_EQ(core.dropListOwner(), nullptr);

  window.received.clear();
  EXPECT_FALSE(core.key(GDK_KEY_Escape, ""));
  EXPECT_EQ(window.of("keydown"), (std::vector<Received>{{"keydown", "", GDK_KEY_Escape, 0}}));
}

} // namespace
