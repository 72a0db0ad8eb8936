// Building control trees from layout files: window attributes, fonts,
// defaults, includes, the stacking of fixed and flexible sizes, padding,
// inset, child padding, float positions, tabs; and the diagnostics the
// layout check reports.
#include <gtest/gtest.h>

#include "kit/button.h"
#include "kit/embedded_package.h"
#include "kit/layout_builder.h"
#include "kit/layout_check.h"
#include "kit/tab_layout.h"
#include "kit/window_core.h"
#include "kit_fixtures.h"

namespace {

using namespace zk::kit;

// Inset 10 leaves an area of 280 by 180 for the children. The row mixes one fixed width with two
// flexible ones, and the floating and invisible controls are there to show that they take no room
// from the others. The second tab comes from another file and must still count as index 1.
const char* kLayout = R"(<?xml version="1.0" encoding="UTF-8"?>
<Window size="300,200" caption="0,0,0,30" linkcolor="#FF112233">
  <Font name="Tahoma" size="14"/>
  <Font name="Tahoma" size="18" bold="true" default="true"/>
  <Default name="Button" value="height=&quot;20&quot; textcolor=&quot;#FF00FF00&quot;"/>
  <VerticalLayout name="root" inset="10,10,10,10" childpadding="5">
    <Label name="top" height="30"/>
    <HorizontalLayout name="row" height="40" childpadding="4">
      <Button name="fixed" width="50"/>
      <Control name="flexA"/>
      <Control name="flexB" padding="2,3,4,5"/>
    </HorizontalLayout>
    <Control name="rest"/>
    <Label name="floating" float="true" pos="100,50,140,70"/>
    <Control name="gone" height="500" visible="false"/>
    <TabLayout name="tabs" height="40" selectedid="1">
      <Label name="tab0"/>
      <Include source="part.xml"/>
    </TabLayout>
  </VerticalLayout>
</Window>
)";

TEST(LayoutBuilder, BuildsAndLaysOutTheTree) {
  const zk::kittest::PackageOf made(
      {{"layout.xml", kLayout}, {"part.xml", R"(<Label name="tab1" text="from include"/>)"}});
  BuiltLayout layout;
  // The result says only whether a tree could be built; problems inside it go to the diagnostics,
  // which is why both are checked.
  ASSERT_EQ(LayoutBuilder(made.package()).build("layout.xml", layout), BuildResult::ok);
  EXPECT_TRUE(layout.diagnostics.empty()) << layout.diagnostics.front().text();
  EXPECT_TRUE(layout.isWindow);
  EXPECT_EQ(layout.window.size, (Size{300, 200}));
  EXPECT_EQ(layout.window.caption, (Rect{0, 0, 0, 30}));
  EXPECT_EQ(layout.window.linkColor, 0xFF112233u);
  ASSERT_EQ(layout.fonts.count(), 2);
  EXPECT_TRUE(layout.fonts.font(1).bold);
  // Index -1 asks for the default, here the second font because it is marked so.
  EXPECT_EQ(layout.fonts.font(-1).size, 18) << "the default font";

  WindowCore core(&made.package());
  // The layout is moved into the core, so everything read from it directly has to be checked
  // before this.
  core.adopt(std::move(layout));
  core.ensureLayout();
  // Down the column, the heights 30, 40 and 40 plus three gaps of 5 use 125 of 180, so rest gets
  // 55, from 90 to 145. Across the row, 280 less 50 for fixed, 8 for two gaps and 6 for flexB's
  // side padding leaves 216, or 108 for each flexible control. flexB starts at 172 + 4 + 2 = 178,
  // and its top and bottom padding trims 45 to 85 down to 48 to 80.
  const struct {
    const char* name;
    Rect rect;
  } cases[] = {
      {"root", {0, 0, 300, 200}},    {"top", {10, 10, 290, 40}},       {"row", {10, 45, 290, 85}},
      {"fixed", {10, 45, 60, 65}},   {"flexA", {64, 45, 172, 85}},     {"flexB", {178, 48, 286, 80}},
      {"rest", {10, 90, 290, 145}},  {"floating", {100, 50, 140, 70}}, {"tabs", {10, 150, 290, 190}},
      {"tab1", {10, 150, 290, 190}},
  };
  for (const auto& c : cases) {
    Control* control = core.findControl(c.name);
    ASSERT_NE(control, nullptr) << c.name;
    EXPECT_EQ(control->rect(), c.rect) << c.name;
  }
  auto* button = core.find<Button>("fixed");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->textColor(), 0xFF00FF00u) << "from the Default";
  EXPECT_EQ(core.findControl("tab1")->text(), "from include");
  // Both tabs occupy the same place, so visibility alone decides which one shows; selectedid="1"
  // picks the included label.
  EXPECT_FALSE(core.findControl("tab0")->isVisible());
  EXPECT_TRUE(core.findControl("tab1")->isVisible());

  // Selecting the other tab swaps what shows; a new client size lays out again.
  core.find<TabLayout>("tabs")->selectItem(0);
  EXPECT_TRUE(core.findControl("tab0")->isVisible());
  EXPECT_FALSE(core.findControl("tab1")->isVisible());
  core.setClientSize({400, 200});
  core.ensureLayout();
  EXPECT_EQ(core.findControl("top")->rect(), (Rect{10, 10, 390, 40}));
  // The wider window gives the row 380, and 380 - 50 - 8 - 6 = 316 is shared by two.
  EXPECT_EQ(core.findControl("flexA")->rect().width(), 158);
}

TEST(LayoutBuilder, ReportsProblemsWithFileAndLine) {
  // The faults in bad.xml sit on separate lines, so each expected line number points to one of
  // them. inner.xml is sound XML with a fault of its own, to show that a problem is reported under
  // the included file's name.
  const zk::kittest::PackageOf made({
      {"bad.xml",
       "<Window size=\"10,10\" colour=\"red\">\n"
       "  <VerticalLayout>\n"
       "    <Slider name=\"s\"/>\n"
       "    <Label name=\"l\" sparkle=\"yes\"/>\n"
       "    <Label name=\"m\" textcolor=\"green\"/>\n"
       "    <Include source=\"nowhere.xml\"/>\n"
       "    <Include source=\"inner.xml\"/>\n"
       "    <Label><Label/></Label>\n"
       "  </VerticalLayout>\n"
       "</Window>\n"},
      {"inner.xml", "<VerticalLayout>\n  <Button hover=\"x\"/>\n</VerticalLayout>\n"},
      {"broken.xml", "<Window>\n  <VerticalLayout>\n</Window>\n"},
  });
  BuiltLayout layout;
  // Faults in single controls or attributes do not fail the build.
  ASSERT_EQ(LayoutBuilder(made.package()).build("bad.xml", layout), BuildResult::ok);
  std::vector<std::string> texts;
  for (const auto& d : layout.diagnostics) texts.push_back(d.text());
  const std::vector<std::string> expected = {
      "bad.xml:1: unknown attribute 'colour' of Window",
      "bad.xml:3: unknown control 'Slider'",
      "bad.xml:4: unknown attribute 'sparkle' of Label",
      "bad.xml:5: bad value for attribute 'textcolor' of Label",
      "bad.xml:6: included file 'nowhere.xml' not found",
      "inner.xml:2: unknown attribute 'hover' of Button",
      "bad.xml:8: Label cannot hold 'Label'",
  };
  EXPECT_EQ(texts, expected);

  BuiltLayout broken;
  EXPECT_EQ(LayoutBuilder(made.package()).build("broken.xml", broken), BuildResult::notParsed);
  ASSERT_FALSE(broken.diagnostics.empty());
  EXPECT_EQ(broken.diagnostics.front().file, "broken.xml");
  EXPECT_GT(broken.diagnostics.front().line, 0);

  BuiltLayout missing;
  EXPECT_EQ(LayoutBuilder(made.package()).build("missing.xml", missing), BuildResult::notFound);

  // The package check finds the same, and no more: inner.xml is checked
  // through bad.xml.
  const PackageCheck check = checkPackage(made.package());
  EXPECT_EQ(check.checked, (std::vector<std::string>{"bad.xml", "broken.xml"}));
  // The one extra problem is broken.xml, which cannot be parsed, making eight in all.
  EXPECT_EQ(check.problems.size(), expected.size() + 1);
}

TEST(LayoutBuilder, IncludedWindowsBringDefaultsAndCountsRepeat) {
  // defaults.xml is a Window without controls that only hands its font and its Default to the file
  // including it. The row sets no height, so the 7 checked below can only have come from there.
  const zk::kittest::PackageOf made({
      {"main.xml", R"(<Window><Include source="defaults.xml"/>
        <VerticalLayout name="root"><Include source="row.xml" count="3"/></VerticalLayout></Window>)"},
      {"defaults.xml",
       R"(<Window><Font name="Serif" size="9"/><Default name="Label" value="height=&quot;7&quot;"/></Window>)"},
      {"row.xml", R"(<Label text="row"/>)"},
  });
  BuiltLayout layout;
  ASSERT_EQ(LayoutBuilder(made.package()).build("main.xml", layout), BuildResult::ok);
  EXPECT_TRUE(layout.diagnostics.empty());
  ASSERT_EQ(layout.fonts.count(), 1);
  EXPECT_EQ(layout.fonts.font(0).family, "Serif");
  // The unchecked cast relies on the root of main.xml being a VerticalLayout.
  auto* root = static_cast<Container*>(layout.root.get());
  ASSERT_EQ(root->count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(root->childAt(i)->fixedHeight(), 7);
  EXPECT_TRUE(checkPackage(made.package()).problems.empty());
}

// Counts the control itself and everything below it, so a leaf gives 1 and a container with three
// leaves gives 4.
int controlsIn(const Control& control) {
  int total = 1;
  if (!control.isContainer()) return total;
  const auto& container = static_cast<const Container&>(control);
  for (int i = 0; i < container.count(); ++i) total += controlsIn(*container.childAt(i));
  return total;
}

TEST(LayoutBuilder, IncludesStopAfterABoundedNumberOfCopies) {
  // Each layout would splice in copies as a power of the include depth, or
  // two thousand million of them: the build would never end.
  const struct {
    const char* what;
    const char* main;
  } cases[] = {
      {"a file that includes itself three times",
       R"(<VerticalLayout><Include source="main.xml" count="3"/></VerticalLayout>)"},
      {"two Includes of the file itself",
       R"(<VerticalLayout><Include source="main.xml"/><Include source="main.xml"/></VerticalLayout>)"},
      {"a count beyond reason", R"(<VerticalLayout><Include source="row.xml" count="2000000000"/></VerticalLayout>)"},
  };
  // With three copies at each level, the tenth level alone would hold 3 to the power of 10, or
  // 59049, so the limit has to cover the whole build and not just one Include.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const zk::kittest::PackageOf made({{"main.xml", c.main}, {"row.xml", "<Label/>"}});
    BuiltLayout layout;
    // Reaching the limit is reported as a diagnostic, and the tree built so far is kept.
    ASSERT_EQ(LayoutBuilder(made.package()).build("main.xml", layout), BuildResult::ok);
    // Each copy in these cases adds a single control, a VerticalLayout or a Label, so the controls
    // other than the root equal the copies made.
    EXPECT_LE(controlsIn(*layout.root), 1 + 1024);
    ASSERT_FALSE(layout.diagnostics.empty());
    EXPECT_NE(layout.diagnostics.back().message.find("too many included copies"), std::string::npos)
        << layout.diagnostics.back().text();
  }
}

TEST(LayoutBuilder, EmbeddedPackagePassesTheCheck) {
  const PackageCheck check = checkPackage(zk::kit::embeddedSkinPackage());
  // One failure is added per problem, so a single run lists them all.
  for (const auto& problem : check.problems) ADD_FAILURE() << problem.text();
  // A lower bound, so adding layouts to the package does not break the test, while a check that
  // skipped files would.
  EXPECT_GE(check.checked.size(), 11u) << "three windows and eight language files";
}

} // namespace
