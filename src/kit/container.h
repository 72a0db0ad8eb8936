// A control that holds others. The plain Container gives every child that
// is not floating its whole inner rectangle; the layouts stack them instead.
// Floating children are placed at their pos, relative to the container's
// top-left corner, and paint over the others.
//
// With vscrollbar="true" a container whose children need more height than
// it has scrolls them, with a scroll bar at its right edge (the window's
// "VScrollBar" default gives the bar its look).
//
// Ownership: the container owns its children.
#pragma once

#include <memory>
#include <vector>

#include "kit/control.h"

namespace zk::kit {

class ScrollBar;

class Container : public Control {
public:
  Container();
  ~Container() override;

  std::string_view className() const override { return "Container"; }
  static const AttributeTable& classAttributes();
  const AttributeTable& attributes() const override { return classAttributes(); }

  bool isContainer() const override { return true; }
  void add(std::unique_ptr<Control> child);
  // Removes the child at index and hands it over (null for no such child).
  std::unique_ptr<Control> take(int index);
  int count() const { return static_cast<int>(children_.size()); }
  Control* childAt(int index) const;
  int indexOf(const Control* child) const;

  void attachWindow(WindowCore* window) override;
  Control* findByName(std::string_view name) override;

  const Rect& inset() const { return inset_; }
  void setInset(const Rect& inset);
  int childPadding() const { return childPadding_; }
  void setChildPadding(int padding);
  // Placement of children narrower (vertical layout) or lower (horizontal
  // layout) than the area: "left", "center", "right" / "top", "vcenter",
  // "bottom".
  bool setChildAlign(std::string_view align);
  bool setChildVAlign(std::string_view align);
  void setVScrollBar(bool enabled);
  void setHScrollBar(bool) {}
  ScrollBar* verticalScrollBar() const { return vscroll_.get(); }
  int scrollY() const { return scrollY_; }
  void setScrollY(int y);
  int scrollRange() const { return scrollRange_; }

  void setRect(const Rect& rect) override;
  void paint(cairo_t* cr, const Rect& dirty) override;
  Control* hitTest(Point p) override;
  bool onWheel(Point p, int steps) override;

protected:
  // Places the children that are not floating inside area; answers the
  // height they need (for scrolling).
  virtual int layoutChildren(const Rect& area);
  // Places one child inside area: its padding taken off, its fixed width and
  // height kept; answers the child's new rectangle.
  static Rect placeInArea(Control& child, const Rect& area);
  // Called after a child was added.
  virtual void childAdded(Control*) {}
  // Offset of a child of that extent inside available space, per the child
  // alignment (0: start, 1: centre, 2: end).
  static int alignOffset(int alignment, int available, int extent);
  int childAlign() const { return childAlign_; }
  int childVAlign() const { return childVAlign_; }
  // Places the floating children relative to the container.
  void layoutFloats();
  const std::vector<std::unique_ptr<Control>>& children() const { return children_; }

private:
  void relayout();

  std::vector<std::unique_ptr<Control>> children_;
  Rect inset_{};
  int childPadding_ = 0;
  int childAlign_ = 0;
  int childVAlign_ = 0;
  std::unique_ptr<ScrollBar> vscroll_;
  int scrollY_ = 0;
  int scrollRange_ = 0;
};

} // namespace zk::kit
