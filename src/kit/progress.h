// A progress bar: the background image is the track, the fore image the
// fill, drawn over the part min..value of min..max (left to right, or bottom
// to top with hor="false"). The fill image is stretched over the filled part
// (isstretchfore="true", the default) or cut to it.
#pragma once

#include "kit/label.h"

namespace zk::kit {

class Progress : public Label {
public:
  Progress();
  std::string_view className() const override { return "Progress"; }
  static const AttributeTable& classAttributes();
  const AttributeTable& attributes() const override { return classAttributes(); }

  int minValue() const { return min_; }
  int maxValue() const { return max_; }
  int value() const { return value_; }
  void setMinValue(int min);
  void setMaxValue(int max);
  void setValue(int value);
  void setHorizontal(bool horizontal);
  void setStretchFore(bool stretch);
  // The filled part of the rectangle.
  Rect filledRect() const;

protected:
  void paintStatusImage(cairo_t* cr) override;

private:
  int min_ = 0;
  int max_ = 100;
  int value_ = 0;
  bool horizontal_ = true;
  bool stretchFore_ = true;
};

} // namespace zk::kit
