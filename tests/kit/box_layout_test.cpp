// The box layouts along either axis: fixed sizes held within min/max,
// flexible children sharing what is left (what one cannot take because of
// its max goes to the next), child padding, a child's own padding, the
// placement of children smaller across the axis, and the extent a scrolling
// box reports as needed.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kit/container.h"
#include "kit/layout_builder.h"
#include "kit/window_core.h"
#include "kit_fixtures.h"

namespace {

using namespace zk::kit;

// One layout file built into a window and laid out at the window's size.
class LaidOut {
public:
  explicit LaidOut(const char* layout)
      : made_(std::map<std::string, std::string>{{"box.xml", layout}}), core_(&made_.package()) {
    BuiltLayout built;
    EXPECT_EQ(LayoutBuilder(made_.package()).build("box.xml", built), BuildResult::ok);
    for (const auto& problem : built.diagnostics) ADD_FAILURE() << problem.text();
    core_.adopt(std::move(built));
    core_.ensureLayout();
  }
  const Control* find(const char* name) { return core_.findControl(name); }

private:
  zk::kittest::PackageOf made_;
  WindowCore core_;
};

struct Placed {
  const char* name;
  Rect rect;
};

TEST(BoxLayout, StacksAlongItsAxis) {
  // The two layouts are each other's mirror image, so are their rectangles.
  const struct {
    const char* what;
    const char* layout;
    std::vector<Placed> expected;
  } cases[] = {
      {"vertical",
       R"(<Window size="200,300">
         <VerticalLayout name="box" inset="10,10,10,10" childpadding="10" childalign="right">
           <Control name="a" height="40" minheight="60"/>
           <Control name="b" width="30" maxheight="50"/>
           <Control name="c"/>
           <Control name="d" height="100" maxheight="70" padding="5,5,5,5"/>
         </VerticalLayout></Window>)",
       {{"box", {0, 0, 200, 300}},
        {"a", {10, 10, 190, 70}},
        {"b", {160, 80, 190, 130}},
        {"c", {10, 140, 190, 200}},
        {"d", {15, 215, 185, 285}}}},
      {"horizontal",
       R"(<Window size="300,200">
         <HorizontalLayout name="box" inset="10,10,10,10" childpadding="10" childvalign="bottom">
           <Control name="a" width="40" minwidth="60"/>
           <Control name="b" height="30" maxwidth="50"/>
           <Control name="c"/>
           <Control name="d" width="100" maxwidth="70" padding="5,5,5,5"/>
         </HorizontalLayout></Window>)",
       {{"box", {0, 0, 300, 200}},
        {"a", {10, 10, 70, 190}},
        {"b", {80, 160, 130, 190}},
        {"c", {140, 10, 200, 190}},
        {"d", {215, 15, 285, 185}}}},
      {"centred across the axis",
       R"(<Window size="100,100">
         <VerticalLayout name="box" childalign="center">
           <Control name="a" width="40" height="20"/>
           <HorizontalLayout name="row" childvalign="vcenter">
             <Control name="b" width="30" height="20"/>
           </HorizontalLayout>
         </VerticalLayout></Window>)",
       {{"a", {30, 0, 70, 20}}, {"row", {0, 20, 100, 100}}, {"b", {0, 50, 30, 70}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LaidOut window(c.layout);
    for (const auto& placed : c.expected) {
      const Control* control = window.find(placed.name);
      ASSERT_NE(control, nullptr) << placed.name;
      EXPECT_EQ(control->rect(), placed.rect) << placed.name;
    }
  }
}

TEST(BoxLayout, ScrollsByTheExtentItsChildrenNeed) {
  // A vertical box needs the sum of its children (no child padding after
  // the last); a horizontal one needs its tallest child.
  const struct {
    const char* what;
    const char* layout;
    int scrollRange;
  } cases[] = {
      {"vertical", R"(<Window size="100,100"><VerticalLayout name="box" vscrollbar="true" childpadding="5">
         <Control height="80"/><Control height="70" padding="0,0,0,10"/></VerticalLayout></Window>)",
       65},
      {"horizontal", R"(<Window size="100,100"><HorizontalLayout name="box" vscrollbar="true" childpadding="5">
         <Control width="40" height="130" padding="0,0,0,10"/><Control/></HorizontalLayout></Window>)",
       40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LaidOut window(c.layout);
    const auto* box = dynamic_cast<const Container*>(window.find("box"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->scrollRange(), c.scrollRange);
  }
}

} // namespace
