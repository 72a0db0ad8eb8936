// The vertical scroll bar of a scrolling container: a track (bk images), a
// thumb (thumb images, with the rail image centred on it) and optional end
// buttons. It takes its look from the window's "VScrollBar" default; without
// images it draws a plain grey thumb.
#pragma once

#include "kit/control.h"

namespace zk::kit {

class Container;

class ScrollBar : public Control {
public:
  explicit ScrollBar(Container* owner = nullptr);

  std::string_view className() const override { return "ScrollBar"; }
  static const AttributeTable& classAttributes();
  const AttributeTable& attributes() const override { return classAttributes(); }

  int barWidth() const { return fixedWidth() > 0 ? fixedWidth() : 8; }
  int lineSize() const { return lineSize_; }
  void setLineSize(int size) { lineSize_ = size; }
  void setShowButton1(bool show);
  void setShowButton2(bool show);
  void setHorizontal(bool) {}
  // Image slots by part and state: "button1normalimage", "thumbhotimage"...
  bool setPartImage(std::string_view attribute, std::string_view value);

  Rect thumbRect() const;

  bool isInteractiveAt(Point) const override { return true; }
  void onMouseEnter() override;
  void onMouseLeave() override;
  void onMousePress(Point p, MouseButton button) override;
  void onMouseMove(Point p) override;
  void onMouseRelease(Point p, bool inside) override;

protected:
  void paintStatusImage(cairo_t* cr) override;

private:
  enum Part { button1, button2, thumb, rail, bk, partCount };
  enum State { normal, hot, pushed, disabled, stateCount };
  Rect partRect(Part part) const;
  void paintPart(cairo_t* cr, Part part, const Rect& r);

  Container* owner_;
  int lineSize_ = 24;
  bool showButton1_ = false;
  bool showButton2_ = false;
  bool hot_ = false;
  bool dragging_ = false;
  int dragStartY_ = 0;
  int dragStartScroll_ = 0;
  ImageAttribute images_[partCount][stateCount];
};

} // namespace zk::kit
