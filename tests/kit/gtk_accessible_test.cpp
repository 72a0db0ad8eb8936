// The ATK objects of a real window (GTK host, private Xvfb display, in this
// process): what the toolkit's accessibility bridge would carry to a screen
// reader, the signals that announce changes, actions that run from the loop
// and objects that a client still holds once the window is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/gtk_host.h"
#include "kit/gtk_window.h"
#include "kit/label.h"
#include "kit/option.h"
#include "kit/progress.h"
#include "kit/tab_layout.h"
#include "kit_fixtures.h"
#include "recording_window.h"
#include "support/xvfb_display.h"

namespace {

using namespace zk::kit;
using zk::kittest::RecordingWindow;

// Owns one reference.
struct ObjectRef {
  // Null stands for no object: findObject returns it when nothing matches, and the destructor then
  // has nothing to release.
  AtkObject* object = nullptr;
  ObjectRef() = default;
  // Takes over a reference the caller already has and adds none, so it fits calls such as
  // atk_object_ref_accessible_child that return a new reference. A borrowed pointer passed here
  // would be released once too often.
  explicit ObjectRef(AtkObject* o) : object(o) {}
  ObjectRef(const ObjectRef&) = delete;
  ObjectRef& operator=(const ObjectRef&) = delete;
  // Emptying the source leaves one owner, so the reference is dropped once. With copying deleted,
  // this is what lets findObject hand its local child or below out by value.
  ObjectRef(ObjectRef&& other) noexcept : object(std::exchange(other.object, nullptr)) {}
  ~ObjectRef() {
    if (object) g_object_unref(object);
  }
};

// ATK may return null for an object without a name, and a std::string must not be built from null.
// Such objects compare equal to "", which is how the tests look up the progress bar and the page
// tab list.
std::string nameOf(AtkObject* object) {
  const char* name = atk_object_get_name(object);
  return name ? name : "";
}

bool hasState(AtkObject* object, AtkStateType state) {
  // The state set comes with a reference of its own, so it is released once the answer has been
  // read.
  AtkStateSet* set = atk_object_ref_state_set(object);
  const bool has = atk_state_set_contains_state(set, state);
  g_object_unref(set);
  return has;
}

// The first object below root (depth first) of that role and name.
ObjectRef findObject(AtkObject* root, AtkRole role, const std::string& name) {
  for (int i = 0; i < atk_object_get_n_accessible_children(root); ++i) {
    // Held for one round of the loop: a child that neither matches nor leads to a match is
    // released before the next one is fetched.
    ObjectRef child(atk_object_ref_accessible_child(root, i));
    if (!child.object) continue;
    if (atk_object_get_role(child.object) == role && nameOf(child.object) == name) return child;
    // The child itself was compared first, so a parent wins over a descendant with the same role
    // and name.
    ObjectRef below = findObject(child.object, role, name);
    if (below.object) return below;
  }
  return {};
}

// Records the signals of the objects it listens to, until it goes.
struct Heard {
  std::vector<std::string> lines;
  // Each entry holds a reference, so the objects are still valid when the destructor disconnects
  // from them.
  std::vector<AtkObject*> objects;

  Heard() = default;
  Heard(const Heard&) = delete;
  Heard& operator=(const Heard&) = delete;
  ~Heard() {
    for (AtkObject* object : objects) {
      // The handlers were connected with this as their data, so one call per object removes all
      // three. It has to come before the unref, which may free the object, and without it a later
      // signal would write into a destroyed Heard.
      g_signal_handlers_disconnect_by_data(object, this);
      g_object_unref(object);
    }
  }

  // A checkbox being cleared gives "state checked off", the form that the tests compare and take
  // apart.
  static void onState(AtkObject*, const char* state, gboolean on, gpointer self) {
    static_cast<Heard*>(self)->lines.push_back(std::string("state ") + state + (on ? " on" : " off"));
  }
  // The line has the index, the child's name and its role, but not whether the child was added or
  // removed. An unnamed page at index 0 reads "children 0 /page tab", with nothing before the
  // slash.
  static void onChildren(AtkObject*, guint index, gpointer child, gpointer self) {
    static_cast<Heard*>(self)->lines.push_back("children " + std::to_string(index) + " " + nameOf(ATK_OBJECT(child)) +
                                               "/" + atk_role_get_name(atk_object_get_role(ATK_OBJECT(child))));
  }
  // Only the property's name is kept; a test that needs the new value has to ask the object.
  static void onProperty(AtkObject*, AtkPropertyValues* values, gpointer self) {
    static_cast<Heard*>(self)->lines.push_back(std::string("property ") + values->property_name);
  }
  void listen(AtkObject* object) {
    objects.push_back(ATK_OBJECT(g_object_ref(object)));
    // No signal is connected with a detail, so the handlers hear every state, both additions and
    // removals, and every property.
    g_signal_connect(object, "state-change", G_CALLBACK(onState), this);
    g_signal_connect(object, "children-changed", G_CALLBACK(onChildren), this);
    g_signal_connect(object, "property-change", G_CALLBACK(onProperty), this);
  }
  bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
};

// Each test needs a process of its own (gtkHostOnNewDisplay); ctest runs
// every test alone.
class GtkAccessible : public ::testing::Test {
protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp and the test body is not run, so the null host is never used.
    if (!zk::test::XvfbDisplay::available()) GTEST_SKIP() << "Xvfb is not installed";
    host = zk::kittest::gtkHostOnNewDisplay(display);
    ASSERT_TRUE(host);
    ASSERT_TRUE(window.create(*host, nullptr, {"Zendrik Setup"}));
    window.showWindow();
    settle();
  }

  // Runs what is pending without blocking and returns when nothing is left. It does not wait for a
  // timer that is due later.
  static void settle() {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  }

  // The drawing area's object: the root of the window's controls.
  AtkObject* canvas() {
    GtkWidget* fixed = gtk_bin_get_child(GTK_BIN(static_cast<GtkWindowHost*>(window.hostWindow())->widget()));
    // The list belongs to the caller and is freed below; the widgets in it are borrowed.
    GList* children = gtk_container_get_children(GTK_CONTAINER(fixed));
    GtkWidget* area = nullptr;
    for (GList* c = children; c; c = c->next) {
      if (GTK_IS_DRAWING_AREA(c->data)) area = GTK_WIDGET(c->data);
    }
    g_list_free(children);
    // The accessible belongs to its widget and is returned without a new reference, so callers
    // keep it as a plain pointer and not in an ObjectRef.
    return area ? gtk_widget_get_accessible(area) : nullptr;
  }

  // Members are destroyed in reverse order: the window goes first, then the host it was created
  // on, then the display.
  std::unique_ptr<zk::test::XvfbDisplay> display;
  std::unique_ptr<GtkHost> host;
  RecordingWindow window{"InstallMainWnd.xml"};
};

TEST_F(GtkAccessible, ObjectsCarryRolesNamesStatesPlacesAndValues) {
  AtkObject* root = canvas();
  ASSERT_NE(root, nullptr);
  ObjectRef install = findObject(root, ATK_ROLE_PUSH_BUTTON, "Install");
  ASSERT_NE(install.object, nullptr);
  EXPECT_TRUE(hasState(install.object, ATK_STATE_ENABLED));
  EXPECT_TRUE(hasState(install.object, ATK_STATE_SHOWING));
  EXPECT_TRUE(hasState(install.object, ATK_STATE_FOCUSABLE));
  ASSERT_TRUE(ATK_IS_ACTION(install.object));
  EXPECT_STREQ(atk_action_get_name(ATK_ACTION(install.object), 0), "click");
  gint x = 0, y = 0, width = 0, height = 0;
  atk_component_get_extents(ATK_COMPONENT(install.object), &x, &y, &width, &height, ATK_XY_WINDOW);
  // ATK gives a position and a size while rect() holds edges, hence fromSize. Window coordinates
  // keep the place of the window on the screen out of the comparison.
  EXPECT_EQ(Rect::fromSize(x, y, width, height), window.findControl("install_btn")->rect());

  ObjectRef licence = findObject(root, ATK_ROLE_CHECK_BOX, "I've read and agreed to Zendrik License Agreement");
  ASSERT_NE(licence.object, nullptr);
  EXPECT_TRUE(hasState(licence.object, ATK_STATE_CHECKED));
  EXPECT_STREQ(atk_action_get_name(ATK_ACTION(licence.object), 0), "toggle");

  ObjectRef languages = findObject(root, ATK_ROLE_LIST, "Select Language :");
  ASSERT_NE(languages.object, nullptr);
  ASSERT_TRUE(ATK_IS_SELECTION(languages.object));
  EXPECT_EQ(atk_object_get_n_accessible_children(languages.object), 7);
  // The 0 counts among the selected items, not among the children; the index in the parent is
  // checked separately below.
  ObjectRef chosen(atk_selection_ref_selection(ATK_SELECTION(languages.object), 0));
  ASSERT_NE(chosen.object, nullptr);
  EXPECT_EQ(nameOf(chosen.object), "English");
  EXPECT_EQ(atk_object_get_index_in_parent(chosen.object), 0);

  ObjectRef text = findObject(root, ATK_ROLE_LABEL, "Select Language :");
  ASSERT_NE(text.object, nullptr);
  ASSERT_TRUE(ATK_IS_TEXT(text.object));
  // An end offset of -1 reads to the end of the text. The returned string is the caller's to free.
  gchar* read = atk_text_get_text(ATK_TEXT(text.object), 0, -1);
  EXPECT_STREQ(read, "Select Language :");
  g_free(read);

  // The progress bar is not in the tree until its page is shown, so the page is switched before
  // the search.
  window.findControl<TabLayout>("main_tablayout")->selectItem(1);
  window.findControl<Progress>("install_progress")->setValue(40);
  settle();
  ObjectRef progress = findObject(root, ATK_ROLE_PROGRESS_BAR, "");
  ASSERT_NE(progress.object, nullptr);
  ASSERT_TRUE(ATK_IS_VALUE(progress.object));
  gdouble value = 0;
  gchar* said = nullptr;
  atk_value_get_value_and_text(ATK_VALUE(progress.object), &value, &said);
  EXPECT_EQ(value, 40);
  EXPECT_STREQ(said, "40%");
  g_free(said);
}

// What changes is announced once the loop is idle: a state, the children of
// a page switch, a progress bar's value.
TEST_F(GtkAccessible, ChangesAreAnnounced) {
  AtkObject* root = canvas();
  ASSERT_NE(root, nullptr);
  ObjectRef licence = findObject(root, ATK_ROLE_CHECK_BOX, "I've read and agreed to Zendrik License Agreement");
  ObjectRef pages = findObject(root, ATK_ROLE_PAGE_TAB_LIST, "");
  ASSERT_NE(licence.object, nullptr);
  ASSERT_NE(pages.object, nullptr);
  Heard licenceHeard;
  Heard pagesHeard;
  licenceHeard.listen(licence.object);
  pagesHeard.listen(pages.object);

  // The box starts out checked, so one click clears it and also moves the focus to it, giving two
  // announcements.
  ASSERT_TRUE(window.core().click("license_checkbox"));
  settle();
  EXPECT_TRUE(licenceHeard.has("state checked off")) << ::testing::PrintToString(licenceHeard.lines);
  EXPECT_TRUE(licenceHeard.has("state focused on")) << ::testing::PrintToString(licenceHeard.lines);

  window.findControl<TabLayout>("main_tablayout")->selectItem(1);
  settle();
  EXPECT_TRUE(pagesHeard.has("children 0 /page tab")) << ::testing::PrintToString(pagesHeard.lines);
  // The lines do not tell removal from addition, so the count is what shows that both were
  // announced and nothing else was.
  EXPECT_EQ(pagesHeard.lines.size(), 2u) << "one page went, one came: " << ::testing::PrintToString(pagesHeard.lines);

  ObjectRef progress = findObject(root, ATK_ROLE_PROGRESS_BAR, "");
  ASSERT_NE(progress.object, nullptr);
  Heard progressHeard;
  progressHeard.listen(progress.object);
  window.findControl<Progress>("install_progress")->setValue(55);
  settle();
  EXPECT_TRUE(progressHeard.has("property accessible-value")) << ::testing::PrintToString(progressHeard.lines);
  // Nothing changed: nothing is said.
  progressHeard.lines.clear();
  // Asks for a repaint with the value still at 55. The lines were cleared first, so anything heard
  // now would come from the repaint alone.
  window.findControl("install_progress")->invalidate();
  settle();
  EXPECT_TRUE(progressHeard.lines.empty()) << ::testing::PrintToString(progressHeard.lines);
}

// Every state that the state set reports is announced when it changes, and
// what is announced is what the set then says: a label that becomes
// multi-line stops being single-line.
TEST_F(GtkAccessible, AnnouncedStatesAreTheStateSets) {
  ObjectRef text = findObject(canvas(), ATK_ROLE_LABEL, "Select Language :");
  ASSERT_NE(text.object, nullptr);
  EXPECT_TRUE(hasState(text.object, ATK_STATE_SINGLE_LINE));
  EXPECT_FALSE(hasState(text.object, ATK_STATE_MULTI_LINE));
  Heard heard;
  heard.listen(text.object);

  window.findControl<Label>("select_language_text")->setMultiline(true);
  settle();
  EXPECT_TRUE(heard.has("state multi-line on")) << ::testing::PrintToString(heard.lines);
  EXPECT_TRUE(heard.has("state single-line off")) << ::testing::PrintToString(heard.lines);
  for (const std::string& line : heard.lines) {
    const std::string prefix = "state ";
    // Lines from the other two handlers carry no state to compare.
    if (line.rfind(prefix, 0) != 0) continue;
    // The last space parts the name from on or off. In "state multi-line on" it is at 16, so the
    // name is the 10 characters from 6, "multi-line", and the rest is "on".
    const size_t space = line.rfind(' ');
    const std::string name = line.substr(prefix.size(), space - prefix.size());
    // The set is read after the loop has settled, so this compares each announcement with the
    // final state; a state that flipped and flipped back would fail on its first line.
    EXPECT_EQ(hasState(text.object, atk_state_type_for_name(name.c_str())), line.substr(space + 1) == "on") << line;
  }
}

// An action returns at once and runs from the loop (a click that opens a
// modal box must not hold the client's call); an object held after its
// window is gone is defunct.
TEST_F(GtkAccessible, ActionsRunFromTheLoopAndObjectsOutliveTheirWindow) {
  ObjectRef install = findObject(canvas(), ATK_ROLE_PUSH_BUTTON, "Install");
  ASSERT_NE(install.object, nullptr);
  window.received.clear();
  // True means only that the action was accepted; the click is not received until settle runs the
  // loop.
  EXPECT_TRUE(atk_action_do_action(ATK_ACTION(install.object), 0));
  EXPECT_TRUE(window.of("click").empty());
  settle();
  EXPECT_EQ(window.of("click").size(), 1u);

  window.close();
  settle();
  ASSERT_FALSE(window.isCreated());
  // The test's own reference keeps the ATK object alive, so it can still be called although its
  // control is gone.
  EXPECT_TRUE(hasState(install.object, ATK_STATE_DEFUNCT));
  EXPECT_EQ(atk_object_get_n_accessible_children(install.object), 0);
  EXPECT_FALSE(atk_action_do_action(ATK_ACTION(install.object), 0));
  // Starting from 1 shows that the call really wrote the 0 expected in width.
  gint x = 1, y = 1, width = 1, height = 1;
  atk_component_get_extents(ATK_COMPONENT(install.object), &x, &y, &width, &height, ATK_XY_SCREEN);
  EXPECT_EQ(width, 0);
}

} // namespace
