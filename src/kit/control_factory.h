// Element name -> control class, for the layout builder and the layout
// check. Names are those of the layouts ("VerticalLayout", "Button").
#pragma once

#include <memory>
#include <string_view>

namespace zk::kit {

class Control;

// Null for a name that is no control.
std::unique_ptr<Control> createControl(std::string_view elementName);

// The class whose attributes a Default of that name sets: a control name,
// or "VScrollBar" / "HScrollBar" for the scroll bars. Null for others.
std::unique_ptr<Control> createForDefault(std::string_view defaultName);

} // namespace zk::kit
