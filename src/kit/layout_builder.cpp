#include "kit/layout_builder.h"

#include <tinyxml2.h>

#include "kit/box_layout.h"
#include "kit/container.h"
#include "kit/control_factory.h"
#include "kit/scroll_bar.h"
#include "kit/skin_package.h"

namespace zk::kit {

namespace {

// The file given to build() is at depth 0, so files down to depth 16 are read and an Include
// inside one at depth 16 is refused.
constexpr int kMaxIncludeDepth = 16;
// Copies spliced in by all the Includes of one build together (a count
// repeats its file, and so do two Includes of a file that includes itself):
// the depth alone still lets the copies grow as a power of it.
constexpr int kMaxSplicedCopies = 1024;

// Called only for results other than ok, so whatever is not unknown counts as a bad value.
const char* attributeText(AttributeResult result) {
  return result == AttributeResult::unknown ? "unknown attribute" : "bad value for attribute";
}

} // namespace

std::string LayoutDiagnostic::text() const {
  return line > 0 ? file + ":" + std::to_string(line) + ": " + message : file + ": " + message;
}

const char* describe(BuildResult result) {
  switch (result) {
  case BuildResult::ok: return "ok";
  case BuildResult::notFound: return "not found in the skin package";
  case BuildResult::notParsed: return "not well-formed XML";
  case BuildResult::noRoot: return "holds no control";
  }
  return "unknown";
}

// The state of the walk through one file. The two references are shared by all files of a build;
// file and depth belong to the current one, so a diagnostic names the file its line number refers
// to.
struct LayoutBuilder::Context {
  BuiltLayout& out;
  std::string file;
  int depth = 0;
  int& spliced; // copies spliced in so far by the whole build
};

LayoutBuilder::LayoutBuilder(const SkinPackage& package) : package_(package) {}

void LayoutBuilder::diagnose(Context& context, int line, std::string message) {
  context.out.diagnostics.push_back({context.file, line, std::move(message)});
}

// Adds to out without clearing it first. A BuiltLayout used before would keep its old fonts,
// defaults and diagnostics, and the old fonts would shift the numbers of the new ones, so pass a
// fresh one.
BuildResult LayoutBuilder::build(std::string_view file, BuiltLayout& out) {
  int spliced = 0;
  Context context{out, std::string(file), 0, spliced};
  std::string content;
  if (package_.read(file, content) != PackageResult::ok) {
    diagnose(context, 0, "layout not found in the skin package");
    return BuildResult::notFound;
  }
  tinyxml2::XMLDocument document;
  if (document.Parse(content.data(), content.size()) != tinyxml2::XML_SUCCESS) {
    diagnose(context, document.ErrorLineNum(), document.ErrorStr());
    return BuildResult::notParsed;
  }
  const tinyxml2::XMLElement* root = document.RootElement();
  if (!root) {
    diagnose(context, 0, "no root element");
    return BuildResult::noRoot;
  }
  // Window is not made by the control factory: its attributes go into out.window, and a bad one is
  // reported without stopping the build.
  if (std::string_view(root->Name()) == "Window") {
    out.isWindow = true;
    for (const tinyxml2::XMLAttribute* a = root->FirstAttribute(); a; a = a->Next()) {
      const AttributeResult result = applyWindowAttribute(out.window, a->Name(), a->Value());
      if (result != AttributeResult::ok) {
        diagnose(context, root->GetLineNum(), std::string(attributeText(result)) + " '" + a->Name() + "' of Window");
      }
    }
    // A vertical layout collects the top-level controls, since their number is known only after
    // the includes are spliced in. It becomes the root itself only when it holds more than one.
    auto holder = std::make_unique<BoxLayout>(Orientation::vertical);
    windowChildren(root, context, holder.get());
    if (holder->count() == 0) {
      diagnose(context, root->GetLineNum(), "the window holds no control");
      return BuildResult::noRoot;
    }
    // A window has one root control; several are stacked in a layout.
    if (holder->count() == 1) {
      out.root = holder->take(0);
    } else {
      out.root = std::move(holder);
    }
    return BuildResult::ok;
  }
  out.root = control(root, context);
  // The reason is already in the diagnostics, as control() records an unknown name before it
  // returns null.
  if (!out.root) return BuildResult::noRoot;
  return BuildResult::ok;
}

// Also serves an included Window root. Its controls land in the includer's holder, and its fonts
// and defaults join the shared output, where they also apply to later elements of the including
// file.
void LayoutBuilder::windowChildren(const tinyxml2::XMLElement* parent, Context& context, Container* holder) {
  for (const tinyxml2::XMLElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
    const std::string_view name = e->Name();
    if (name == "Font") {
      font(e, context);
    } else if (name == "Default") {
      defaultSet(e, context);
    } else if (name == "Include") {
      include(e, context, holder);
    } else if (auto made = control(e, context)) {
      holder->add(std::move(made));
    }
  }
}

void LayoutBuilder::font(const tinyxml2::XMLElement* element, Context& context) {
  FontSpec spec;
  bool makeDefault = false;
  for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
    const std::string_view name = a->Name();
    const std::string_view value = a->Value();
    bool ok = true;
    if (name == "name") {
      spec.family = std::string(value);
    } else if (name == "size") {
      const auto size = parseInt(value);
      ok = size && *size > 0;
      if (ok) spec.size = *size;
    } else if (name == "bold" || name == "underline" || name == "italic" || name == "default" || name == "shared") {
      const auto flag = parseBool(value);
      ok = flag.has_value();
      if (ok && name == "bold") spec.bold = *flag;
      if (ok && name == "underline") spec.underline = *flag;
      if (ok && name == "italic") spec.italic = *flag;
      if (ok && name == "default") makeDefault = *flag;
    } else if (name == "id") {
      // Fonts are numbered in the order they appear; an id must agree.
      const auto id = parseInt(value);
      // With two fonts already added, the next one may only say id="2". Another number is
      // reported, but the font still takes its place in the order.
      ok = id && *id == context.out.fonts.count();
    } else {
      diagnose(context, element->GetLineNum(), "unknown attribute '" + std::string(name) + "' of Font");
      continue;
    }
    if (!ok) diagnose(context, element->GetLineNum(), "bad value for attribute '" + std::string(name) + "' of Font");
  }
  // Added even after a bad attribute, so that the fonts behind it keep their numbers.
  context.out.fonts.add(spec, makeDefault);
}

void LayoutBuilder::defaultSet(const tinyxml2::XMLElement* element, Context& context) {
  const char* name = element->Attribute("name");
  const char* value = element->Attribute("value");
  for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
    const std::string_view attribute = a->Name();
    if (attribute != "name" && attribute != "value" && attribute != "shared") {
      diagnose(context, element->GetLineNum(), "unknown attribute '" + std::string(attribute) + "' of Default");
    }
  }
  if (!name || !value) {
    diagnose(context, element->GetLineNum(), "a Default needs name and value");
    return;
  }
  // The probe is a throwaway control that only tests the name and the list; it never enters the
  // tree.
  auto probe = createForDefault(name);
  if (!probe) {
    diagnose(context, element->GetLineNum(), std::string("Default for unknown control '") + name + "'");
    return;
  }
  // Checked once here, so that a bad default is reported at its own line.
  applyAttributeList(*probe, value, context, element->GetLineNum());
  // A second Default for the same name replaces the first list whole; the two are not merged. The
  // list is kept even if the probe refused an entry, so its good entries still reach the controls.
  context.out.defaults[name] = value;
}

// A list that cannot be parsed changes nothing on the target. In one that can, a refused entry is
// reported and the others still apply, in their order.
void LayoutBuilder::applyAttributeList(Control& target, std::string_view list, Context& context, int line) {
  const auto pairs = parseAttributeList(list);
  if (!pairs) {
    diagnose(context, line, "bad attribute list '" + std::string(list) + "'");
    return;
  }
  for (const auto& [name, value] : *pairs) {
    const AttributeResult result = target.setAttribute(name, value);
    if (result != AttributeResult::ok) {
      diagnose(context, line,
               std::string(attributeText(result)) + " '" + name + "' of " + std::string(target.className()));
    }
  }
}

void LayoutBuilder::include(const tinyxml2::XMLElement* element, Context& context, Container* holder) {
  const char* source = element->Attribute("source");
  int count = 1;
  for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
    const std::string_view attribute = a->Name();
    if (attribute == "count") {
      const auto n = parseInt(a->Value());
      if (!n || *n < 1) diagnose(context, element->GetLineNum(), "bad value for attribute 'count' of Include");
      // A bad count is reported and leaves the count at 1, so the file is still spliced in once.
      if (n && *n >= 1) count = *n;
    } else if (attribute != "source") {
      diagnose(context, element->GetLineNum(), "unknown attribute '" + std::string(attribute) + "' of Include");
    }
  }
  if (!source) {
    diagnose(context, element->GetLineNum(), "an Include needs source");
    return;
  }
  if (context.depth >= kMaxIncludeDepth) {
    diagnose(context, element->GetLineNum(), std::string("includes nested too deep at '") + source + "'");
    return;
  }
  std::string content;
  if (package_.read(source, content) != PackageResult::ok) {
    diagnose(context, element->GetLineNum(), std::string("included file '") + source + "' not found");
    return;
  }
  // Recorded once per Include element, whatever its count, and before parsing, so a file that is
  // not well-formed is listed too.
  context.out.included.emplace_back(source);
  tinyxml2::XMLDocument document;
  if (document.Parse(content.data(), content.size()) != tinyxml2::XML_SUCCESS) {
    // Written directly because diagnose() would name the including file, while this line number
    // belongs to the included one.
    context.out.diagnostics.push_back({source, document.ErrorLineNum(), document.ErrorStr()});
    return;
  }
  const tinyxml2::XMLElement* root = document.RootElement();
  if (!root) return;
  Context inner{context.out, source, context.depth + 1, context.spliced};
  for (int i = 0; i < count; ++i) {
    // Counts each copy before building it, nested ones included: a file taken 10 times that itself
    // includes another 10 times uses 10 + 100 = 110. Copy 1024 is still built and the next one is
    // refused; the copies already added stay.
    if (++context.spliced > kMaxSplicedCopies) {
      diagnose(context, element->GetLineNum(), std::string("too many included copies at '") + source + "'");
      return;
    }
    if (std::string_view(root->Name()) == "Window") {
      windowChildren(root, inner, holder);
    } else if (auto made = control(root, inner)) {
      holder->add(std::move(made));
    }
  }
}

// Applies the class default first, then the element's own attributes, so the latter win, and only
// then builds the children. Null means an unknown class, whose children are not visited; a refused
// attribute still yields a control.
std::unique_ptr<Control> LayoutBuilder::control(const tinyxml2::XMLElement* element, Context& context) {
  const std::string_view className = element->Name();
  auto made = createControl(className);
  if (!made) {
    diagnose(context, element->GetLineNum(), "unknown control '" + std::string(className) + "'");
    return nullptr;
  }
  const auto& defaults = context.out.defaults;
  if (const auto found = defaults.find(className); found != defaults.end()) {
    applyAttributeList(*made, found->second, context, element->GetLineNum());
  }
  for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
    const AttributeResult result = made->setAttribute(a->Name(), a->Value());
    if (result != AttributeResult::ok) {
      diagnose(context, element->GetLineNum(),
               std::string(attributeText(result)) + " '" + a->Name() + "' of " + std::string(className));
    }
  }
  // The cast is unchecked, so isContainer() may return true only for classes derived from
  // Container.
  auto* container = made->isContainer() ? static_cast<Container*>(made.get()) : nullptr;
  // The bar has no element of its own to carry a default, so it gets one here. This comes after
  // the attributes, so a bar that exists only because of them is covered too.
  if (container && container->verticalScrollBar()) {
    if (const auto found = defaults.find("VScrollBar"); found != defaults.end()) {
      applyAttributeList(*container->verticalScrollBar(), found->second, context, element->GetLineNum());
    }
  }
  for (const tinyxml2::XMLElement* e = element->FirstChildElement(); e; e = e->NextSiblingElement()) {
    if (!container) {
      diagnose(context, e->GetLineNum(), std::string(className) + " cannot hold '" + e->Name() + "'");
      continue;
    }
    // Only Include is special at this level. Font and Default have their meaning directly under a
    // Window; here they are looked up as control classes like other names.
    if (std::string_view(e->Name()) == "Include") {
      include(e, context, container);
    } else if (auto child = control(e, context)) {
      container->add(std::move(child));
    }
  }
  return made;
}

} // namespace zk::kit
