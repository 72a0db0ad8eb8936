// A drop-down list: the control shows the selected item's text over its
// state images; a click opens the list of its ListLabelElement children
// (hidden items are left out) in a box of dropboxsize under the control, or
// over it when the window has no room below. Choosing another item raises
// "itemselect" (wParam the new index, lParam the old) at once; so does
// selectItem from code when it changes the selection. With the focus, the
// arrow keys Up and Down choose the item before or after; Space or Enter
// opens the list.
#pragma once

#include "kit/container.h"
#include "kit/text_layout.h"

namespace zk::kit {

class ListLabelElement;

struct ComboItemStyle {
  int font = -1;
  HAlign align = HAlign::left;
  Rect textPadding{4, 0, 4, 0};
  uint32_t textColor = 0;
  uint32_t bkColor = 0;
  uint32_t selectedTextColor = 0;
  uint32_t selectedBkColor = 0xFFC1E3FF;
  uint32_t hotTextColor = 0;
  uint32_t hotBkColor = 0xFFE9F5FF;
  uint32_t disabledTextColor = 0;
  uint32_t lineColor = 0;
  bool showHtml = false;
};

class Combo : public Container {
public:
  Combo();
  std::string_view className() const override { return "Combo"; }
  static const AttributeTable& classAttributes();
  const AttributeTable& attributes() const override { return classAttributes(); }

  int currentSelection() const { return selected_; }
  // False for an index that is no item. Raises "itemselect" when the
  // selection changes.
  bool selectItem(int index);
  ListLabelElement* item(int index) const;

  const ComboItemStyle& itemStyle() const { return itemStyle_; }
  const Size& dropBoxSize() const { return dropBoxSize_; }
  void setDropBoxSize(const Size& size) { dropBoxSize_ = size; }
  // The look of the drop-down box (bkcolor, bordercolor, bordersize, inset).
  const Container& dropBox() const { return dropBox_; }
  bool setDropBox(std::string_view attributes);

  void setTextPadding(const Rect& padding);
  // Font and colour of the shown text (the item's own when not set).
  void setFont(int font);
  void setTextColor(uint32_t color);
  int font() const { return font_; }
  uint32_t textColor() const { return textColor_; }
  bool setNormalImage(std::string_view v) { return setImage(normalImage_, v); }
  bool setHotImage(std::string_view v) { return setImage(hotImage_, v); }
  bool setPushedImage(std::string_view v) { return setImage(pushedImage_, v); }
  bool setFocusedImage(std::string_view v) { return setImage(focusedImage_, v); }
  bool setDisabledImage(std::string_view v) { return setImage(disabledImage_, v); }
  void setItemFont(int font) { itemStyle_.font = font; }
  bool setItemAlign(std::string_view align);
  void setItemTextPadding(const Rect& r) { itemStyle_.textPadding = r; }
  void setItemTextColor(uint32_t c) { itemStyle_.textColor = c; }
  void setItemBkColor(uint32_t c) { itemStyle_.bkColor = c; }
  void setItemSelectedTextColor(uint32_t c) { itemStyle_.selectedTextColor = c; }
  void setItemSelectedBkColor(uint32_t c) { itemStyle_.selectedBkColor = c; }
  void setItemHotTextColor(uint32_t c) { itemStyle_.hotTextColor = c; }
  void setItemHotBkColor(uint32_t c) { itemStyle_.hotBkColor = c; }
  void setItemDisabledTextColor(uint32_t c) { itemStyle_.disabledTextColor = c; }
  void setItemLineColor(uint32_t c) { itemStyle_.lineColor = c; }
  void setItemShowHtml(bool show) { itemStyle_.showHtml = show; }

  bool isInteractiveAt(Point) const override { return true; }
  bool isFocusable() const override { return true; }
  Control* hitTest(Point p) override;
  void onMouseEnter() override;
  void onMouseLeave() override;
  void onMousePress(Point p, MouseButton button) override;
  bool onKey(unsigned keyval, std::string_view text) override;
  bool onWheel(Point, int steps) override;

  void setRect(const Rect& rect) override;
  void paint(cairo_t* cr, const Rect& dirty) override;

protected:
  void childAdded(Control* child) override;
  int layoutChildren(const Rect&) override { return 0; }

private:
  bool setImage(ImageAttribute& slot, std::string_view image);
  // A frame and an arrow, for a combo without images.
  void paintPlainFrame(cairo_t* cr) const;
  // Next visible item from index in direction step; -1 for none.
  int nextVisible(int index, int step) const;

  int selected_ = -1;
  bool hot_ = false;
  Rect textPadding_{4, 0, 4, 0};
  int font_ = -1;
  uint32_t textColor_ = 0;
  Size dropBoxSize_{0, 150};
  Container dropBox_;
  ComboItemStyle itemStyle_;
  ImageAttribute normalImage_;
  ImageAttribute hotImage_;
  ImageAttribute pushedImage_;
  ImageAttribute focusedImage_;
  ImageAttribute disabledImage_;
};

} // namespace zk::kit
