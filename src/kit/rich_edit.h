// A field of formatted text that is shown, not edited (the licence texts).
#pragma once

#include "kit/label.h"

namespace zk::kit {

// A field of formatted, wrapped text (the licence texts). It is shown, not
// edited: the text keeps the inline markup of the language files.
class RichEdit : public Label {
public:
  RichEdit();
  std::string_view className() const override { return "RichEdit"; }
  static const AttributeTable& classAttributes();
  const AttributeTable& attributes() const override { return classAttributes(); }

  bool isReadOnly() const { return readOnly_; }
  void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
  void setFlag(bool) {}

private:
  bool readOnly_ = true;
};

} // namespace zk::kit
