// A button with a selected state. Options of one group (the same group
// name in one window) are exclusive: selecting one clears the others. A
// click first raises "click" (the option still shows its old state), then
// changes the state: an option of a group becomes selected, one without a
// group toggles.
//
// setSelected raises "selectchanged" whenever it leaves the option selected
// (also when it was selected already, so that code can re-run what a
// selection does) and when it clears a selected option; clearing an option
// that was not selected raises nothing. Options cleared because another of
// their group was selected raise nothing either.
#pragma once

#include "kit/button.h"

namespace zk::kit {

class Option : public Button {
public:
  std::string_view className() const override { return "Option"; }
  static const AttributeTable& classAttributes();
  const AttributeTable& attributes() const override { return classAttributes(); }

  const std::string& group() const { return group_; }
  void setGroup(std::string_view group);
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  // The attribute form: stores the state without raising anything.
  void setSelectedAttribute(bool selected);
  bool setSelectedImage(std::string_view image) { return setStateImage(selectedImage_, image); }
  bool setSelectedHotImage(std::string_view image) { return setStateImage(selectedHotImage_, image); }
  bool setSelectedPushedImage(std::string_view image) { return setStateImage(selectedPushedImage_, image); }
  void setSelectedTextColor(uint32_t color);
  void setSelectedBkColor(uint32_t color);

  void activate() override;

protected:
  void paintBackground(cairo_t* cr) override;
  void paintStatusImage(cairo_t* cr) override;
  uint32_t currentTextColor() const override;

private:
  void clearGroup();

  std::string group_;
  bool selected_ = false;
  ImageAttribute selectedImage_;
  ImageAttribute selectedHotImage_;
  ImageAttribute selectedPushedImage_;
  uint32_t selectedTextColor_ = 0;
  uint32_t selectedBkColor_ = 0;
};

// An option without a group: a click toggles it.
class CheckBox : public Option {
public:
  std::string_view className() const override { return "CheckBox"; }
  bool isChecked() const { return isSelected(); }
  void setCheck(bool checked) { setSelected(checked); }
};

} // namespace zk::kit
