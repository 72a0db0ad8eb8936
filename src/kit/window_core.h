// The heart of one window, apart from the platform: it owns the control
// tree built from the layout, the window's fonts and image cache, lays the
// controls out for the client size, paints them with cairo, turns pointer
// and key input into control states and notifications, and keeps the hot,
// pushed, focused control and the open drop-down box of a combo.
//
// A host window feeds it input and asks it to paint; the headless host
// paints it to image surfaces. The test helpers at the end drive it the way
// a user would (pointer press and release at a control's centre).
//
// Threads: main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/cairo_handles.h"
#include "kit/control.h"
#include "kit/drop_list.h"
#include "kit/font_list.h"
#include "kit/image_cache.h"
#include "kit/notification.h"
#include "kit/window_spec.h"

namespace zk::kit {

struct BuiltLayout;
class Combo;
class HostWindow;
class SkinPackage;

class WindowCore {
public:
  explicit WindowCore(const SkinPackage* package);
  ~WindowCore();
  WindowCore(const WindowCore&) = delete;
  WindowCore& operator=(const WindowCore&) = delete;

  // Takes the tree, window attributes and fonts of a built layout; the
  // client size becomes the layout's size.
  void adopt(BuiltLayout&& layout);
  Control* root() const { return root_.get(); }
  Control* findControl(std::string_view name) const;
  template <class T> T* find(std::string_view name) const { return dynamic_cast<T*>(findControl(name)); }
  // Every control of the tree, depth first.
  void forEachControl(const std::function<void(Control&)>& visit) const;

  const WindowSpec& spec() const { return spec_; }
  const FontList& fonts() const { return fonts_; }
  ImageCache& images() { return images_; }
  uint32_t defaultTextColor() const { return spec_.defaultTextColor; }
  uint32_t disabledTextColor() const { return spec_.disabledTextColor; }
  void setDefaultTextColor(uint32_t color);
  void setDisabledTextColor(uint32_t color);
  uint32_t linkColor() const { return spec_.linkColor; }
  uint32_t linkHoverColor() const { return spec_.linkHoverColor; }

  Size clientSize() const { return client_; }
  // Visible in the tree and at least partly inside the client area (a
  // window cut shorter than its layout hides what lies below its edge).
  bool isOnScreen(const Control& control) const;
  void setClientSize(Size size);
  // The window's outline at the client size when the layout rounds its
  // corners (window_shape.h), worked out when the size changes; empty when
  // it does not.
  const std::vector<Rect>& roundedOutline() const { return outline_; }

  void setHostWindow(HostWindow* host) { host_ = host; }
  HostWindow* hostWindow() const { return host_; }

  void invalidate(const Rect& rect);
  void needLayout();
  // Lays the tree out now if anything changed since the last layout.
  void ensureLayout();

  void addNotifyListener(NotifyListener* listener);
  void removeNotifyListener(NotifyListener* listener);
  void sendNotify(Control* sender, std::string_view type, int64_t wParam, int64_t lParam);

  // Paints the part dirty of the window (client coordinates).
  void paint(cairo_t* cr, const Rect& dirty);
  // The whole client area on a new ARGB surface.
  SurfacePtr render();
  bool renderToPng(const std::string& path);

  // Input in client coordinates.
  // Whether a press at p drags the window: in the caption area and not on a
  // control that takes presses.
  bool startsCaptionDrag(Point p);
  void mouseMove(Point p);
  void mousePress(Point p, MouseButton button);
  void mouseRelease(Point p, MouseButton button);
  void mouseLeave();
  // Ends a press in progress without a click and forgets the hot control:
  // the window was disabled under the pointer and sees no release.
  void cancelPress();
  bool wheel(Point p, int steps);
  // A key for the focused control. Tab and Shift+Tab move the focus through
  // the controls that take it, in the order of the layout, and show the
  // focus mark; Space and Enter act on the focused control. A key that
  // nothing took is raised as "keydown" (wParam: the key) from no control,
  // for the window to answer (Escape in a message box). True when taken.
  bool key(unsigned keyval, std::string_view text);
  Control* focus() const { return focus_; }
  void setFocus(Control* control);
  // Whether the focus mark shows: after the keyboard moved the focus, until
  // the next press of the pointer.
  bool showsFocusMark() const { return focusMark_; }
  Control* hot() const { return hot_; }

  void openDropList(Combo* combo);
  void closeDropList();
  Combo* dropListOwner() const;
  const DropList* dropList() const { return dropList_.get(); }

  // A destroyed control leaves no dangling state behind.
  void forgetControl(Control* control);

  // Test helpers: act as a user would. False when the control is missing,
  // hidden, empty, or another control lies over its centre.
  bool click(std::string_view name);
  bool clickAt(Point p);
  // Clicks the first rectangle of link number `link` of a formatted text.
  bool clickLink(std::string_view name, int link);
  // Focuses the Edit and types text character by character.
  bool typeText(std::string_view name, std::string_view text);
  // Opens the combo and clicks its item of that index.
  bool chooseItem(std::string_view comboName, int index);

private:
  Control* hitTest(Point p) const;
  void setHot(Control* control);
  // The ring of the focus mark around control.
  Rect focusMarkRect(const Control* control) const;
  void paintFocusMark(cairo_t* cr) const;
  void updateOutline();

  std::unique_ptr<Control> root_;
  WindowSpec spec_;
  FontList fonts_;
  ImageCache images_;
  Size client_{};
  std::vector<Rect> outline_;
  HostWindow* host_ = nullptr;
  bool layoutDirty_ = true;
  std::vector<NotifyListener*> listeners_;
  Control* hot_ = nullptr;
  Control* captured_ = nullptr;
  Control* focus_ = nullptr;
  bool focusMark_ = false;
  std::unique_ptr<DropList> dropList_;
};

} // namespace zk::kit
