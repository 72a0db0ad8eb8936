// Builds a control tree from a layout file of the skin package.
//
// A layout's root is either a Window element (window attributes, Font and
// Default children, then the control tree) or a control (a fragment, such as
// a language file or an included file). Include elements (source="file",
// optional count="n") splice the controls of another file in place; an
// included Window root also contributes its fonts and defaults. A Default
// (name = a control class, or VScrollBar / HScrollBar) holds an attribute
// list applied to every control of that class before its own attributes.
//
// Every problem that does not stop the build (unknown control, attribute or
// include, bad value) is recorded as a diagnostic with its file and line; the
// layout check fails on any, a window only logs them. A file that is missing
// or not well-formed XML fails the build.
//
// Threads: any thread, one builder per thread (controls are not attached to
// a window until the window takes the tree).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/font_list.h"
#include "kit/window_spec.h"

namespace tinyxml2 {
class XMLElement;
}

namespace zk::kit {

class Container;
class Control;
class SkinPackage;

struct LayoutDiagnostic {
  std::string file;
  int line = 0; // 0: the file as a whole
  std::string message;
  // "file:line: message", or "file: message" without a line
  std::string text() const;
};

struct BuiltLayout {
  std::unique_ptr<Control> root;
  bool isWindow = false; // the root element was Window
  WindowSpec window;
  FontList fonts;
  std::map<std::string, std::string, std::less<>> defaults; // class name -> attribute list
  std::vector<LayoutDiagnostic> diagnostics;
  std::vector<std::string> included; // files spliced in by Include, as named
};

enum class BuildResult {
  ok = 0,
  notFound,  // no such file in the package
  notParsed, // not well-formed XML
  noRoot,    // no control in it
};

const char* describe(BuildResult result);

class LayoutBuilder {
public:
  explicit LayoutBuilder(const SkinPackage& package);

  // On failure out.diagnostics holds the reason (file and line).
  BuildResult build(std::string_view file, BuiltLayout& out);

private:
  struct Context;
  void windowChildren(const tinyxml2::XMLElement* parent, Context& context, Container* holder);
  void include(const tinyxml2::XMLElement* element, Context& context, Container* holder);
  std::unique_ptr<Control> control(const tinyxml2::XMLElement* element, Context& context);
  void font(const tinyxml2::XMLElement* element, Context& context);
  void defaultSet(const tinyxml2::XMLElement* element, Context& context);
  void applyAttributeList(Control& control, std::string_view list, Context& context, int line);
  void diagnose(Context& context, int line, std::string message);

  const SkinPackage& package_;
};

} // namespace zk::kit
