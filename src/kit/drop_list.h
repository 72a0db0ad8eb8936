// The open drop-down box of a Combo, painted by the window core over the
// controls: the visible items in a box of the combo's dropboxsize, under the
// combo or, when the window has no room below, over it; scrolled by the
// wheel when the items do not fit.
#pragma once

#include <cairo.h>
#include <vector>

#include "kit/geometry.h"

namespace zk::kit {

class Combo;

class DropList {
public:
  DropList(Combo& combo, Size client);

  Combo& combo() const { return combo_; }
  const Rect& rect() const { return rect_; }
  // The combo's item index under p; -1 for none.
  int itemAt(Point p) const;
  // Where the item of that index shows now; empty when scrolled away or hidden.
  Rect itemRect(int index) const;
  void setHot(int index) { hot_ = index; }
  int hot() const { return hot_; }
  // True when the list moved.
  bool scroll(int steps);
  // Makes the item visible.
  void scrollTo(int index);
  void paint(cairo_t* cr) const;

private:
  Rect listArea() const;

  Combo& combo_;
  Rect rect_;
  std::vector<int> items_; // visible items, as combo indexes
  int itemHeight_ = 24;
  int scroll_ = 0; // first row shown
  int hot_ = -1;
};

} // namespace zk::kit
