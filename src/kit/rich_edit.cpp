/*
 * Sets a Label up as a block of wrapped text with markup, starting at the top left, and names the
 * attributes a layout may give it. The constructor's settings are defaults: wordwrap uses the same
 * multiline switch and can turn it off again.
 */
#include "kit/rich_edit.h"

namespace zk::kit {

RichEdit::RichEdit() {
  setMultiline(true);
  setShowHtml(true);
  setDefaultAlignment(HAlign::left, VAlign::top);
}

const AttributeTable& RichEdit::classAttributes() {
  // The attributes bound to setFlag are accepted without effect, as it ignores its argument;
  // listing them keeps them known names for layouts that carry them.
  static const AttributeTable table(&Label::classAttributes(),
                                    {
                                        {"readonly", boolAttribute(&RichEdit::setReadOnly)},
                                        {"rich", boolAttribute(&RichEdit::setFlag)},
                                        {"wantreturn", boolAttribute(&RichEdit::setFlag)},
                                        {"wantctrlreturn", boolAttribute(&RichEdit::setFlag)},
                                        {"transparent", boolAttribute(&RichEdit::setFlag)},
                                        {"autovscroll", boolAttribute(&RichEdit::setFlag)},
                                        {"autohscroll", boolAttribute(&RichEdit::setFlag)},
                                        {"vscrollbar", boolAttribute(&RichEdit::setFlag)},
                                        {"hscrollbar", boolAttribute(&RichEdit::setFlag)},
                                        {"wordwrap", boolAttribute(&RichEdit::setMultiline)},
                                    });
  return table;
}

} // namespace zk::kit
