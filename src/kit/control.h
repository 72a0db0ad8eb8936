// The base of every element of a layout: name, geometry, visibility, state,
// background, and the hooks through which the window core lays it out,
// paints it and hands it input.
//
// Attributes of the layout reach a control through its class's attribute
// table (attributes()); every attribute has a typed setter here or in a
// subclass. Setters return at once when the value does not change, store it,
// schedule a repaint (and a new layout where the geometry is affected), then
// notify where the control raises a notification.
//
// A control belongs to its parent container (or to the window core as the
// root); a tree built without a window (a language file) has no window, and
// its setters only store.
//
// Threads: main thread only.
#pragma once

#include <cairo.h>
#include <cstdint>
#include <string>
#include <string_view>

#include "kit/attribute_table.h"
#include "kit/geometry.h"
#include "kit/image_attribute.h"

namespace zk::kit {

class Container;
class WindowCore;

enum class MouseButton { left, middle, right };

class Control {
public:
  Control();
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // The element name of the layout ("Button").
  virtual std::string_view className() const { return "Control"; }
  static const AttributeTable& classAttributes();
  virtual const AttributeTable& attributes() const { return classAttributes(); }
  AttributeResult setAttribute(std::string_view name, std::string_view value) {
    return attributes().apply(*this, name, value);
  }

  // Tree.
  Container* parent() const { return parent_; }
  WindowCore* window() const { return window_; }
  virtual void attachWindow(WindowCore* window) { window_ = window; }
  void setParent(Container* parent) { parent_ = parent; }
  // This control or the first descendant (depth first) with that name.
  virtual Control* findByName(std::string_view name);
  virtual bool isContainer() const { return false; }

  // Identity and content.
  const std::string& name() const { return name_; }
  void setName(std::string_view name) { name_ = std::string(name); }
  const std::string& text() const { return text_; }
  virtual void setText(std::string_view text);
  const std::string& tooltip() const { return tooltip_; }
  void setTooltip(std::string_view tooltip) { tooltip_ = std::string(tooltip); }
  const std::string& userData() const { return userData_; }
  void setUserData(std::string_view data) { userData_ = std::string(data); }

  // Visibility and state.
  bool isVisible() const { return visible_ && shownByParent_; }
  // Visible and every ancestor visible.
  bool isVisibleInTree() const;
  virtual void setVisible(bool visible);
  // A tab layout shows only its selected child; this is its switch.
  void setShownByParent(bool shown);
  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled);
  bool takesMouse() const { return mouse_; }
  void setMouse(bool mouse) { mouse_ = mouse; }

  // Geometry as given by the layout.
  bool isFloat() const { return float_; }
  void setFloat(bool isFloat);
  const Rect& pos() const { return pos_; }
  void setPos(const Rect& pos);
  int fixedWidth() const;
  int fixedHeight() const;
  void setFixedWidth(int width);
  void setFixedHeight(int height);
  void setFixedSize(const Size& size);
  int minWidth() const { return minWidth_; }
  int minHeight() const { return minHeight_; }
  int maxWidth() const { return maxWidth_; }
  int maxHeight() const { return maxHeight_; }
  void setMinWidth(int v);
  void setMinHeight(int v);
  void setMaxWidth(int v);
  void setMaxHeight(int v);
  const Rect& padding() const { return padding_; }
  void setPadding(const Rect& padding);

  // Geometry as laid out, in window coordinates.
  const Rect& rect() const { return rect_; }
  virtual void setRect(const Rect& rect);

  // Background.
  uint32_t bkColor() const { return bkColor_; }
  void setBkColor(uint32_t color);
  bool setBkImage(std::string_view image);
  const ImageAttribute& bkImage() const { return bkImage_; }
  bool setForeImage(std::string_view image);
  const ImageAttribute& foreImage() const { return foreImage_; }
  uint32_t borderColor() const { return borderColor_; }
  void setBorderColor(uint32_t color);
  void setBorderSize(int size);
  void setBorderRound(const Size& round);

  // Painting: background, state images, text, border, in that order.
  virtual void paint(cairo_t* cr, const Rect& dirty);

  // Input, in window coordinates. hitTest answers the deepest visible
  // control under p that takes the mouse.
  virtual Control* hitTest(Point p);
  // Whether a press at p belongs to the control (false lets a caption area
  // drag the window through it).
  virtual bool isInteractiveAt(Point) const { return false; }
  virtual bool isFocusable() const { return false; }
  virtual void onMouseEnter() {}
  virtual void onMouseLeave() {}
  virtual void onMouseMove(Point) {}
  virtual void onMousePress(Point, MouseButton) {}
  // inside: released over the control.
  virtual void onMouseRelease(Point, bool /*inside*/) {}
  // True when consumed.
  virtual bool onWheel(Point, int /*steps*/) { return false; }
  virtual bool onKey(unsigned /*keyval*/, std::string_view /*text*/) { return false; }
  virtual void onFocus(bool) {}

  // Schedules a repaint of the control's rectangle.
  void invalidate() const;
  // Schedules a new layout of the window (and a repaint).
  void invalidateLayout() const;
  // Raises a notification of this control to the window's listeners.
  void notify(std::string_view type, int64_t wParam = 0, int64_t lParam = 0);

protected:
  virtual void paintBackground(cairo_t* cr);
  // Default: the fore image over the background.
  virtual void paintStatusImage(cairo_t* cr);
  virtual void paintText(cairo_t*) {}
  virtual void paintBorder(cairo_t* cr);
  // Draws an image attribute into the control's rectangle; false when the
  // image is missing (the control then shows without it).
  bool drawImage(cairo_t* cr, const ImageAttribute& image) const;

private:
  Container* parent_ = nullptr;
  WindowCore* window_ = nullptr;
  std::string name_;
  std::string text_;
  std::string tooltip_;
  std::string userData_;
  bool visible_ = true;
  bool shownByParent_ = true;
  bool enabled_ = true;
  bool mouse_ = true;
  bool float_ = false;
  Rect pos_{};
  int width_ = 0;
  int height_ = 0;
  int minWidth_ = 0;
  int minHeight_ = 0;
  int maxWidth_ = 99999;
  int maxHeight_ = 99999;
  Rect padding_{};
  Rect rect_{};
  uint32_t bkColor_ = 0;
  uint32_t borderColor_ = 0;
  int borderSize_ = 0;
  Size borderRound_{};
  ImageAttribute bkImage_;
  ImageAttribute foreImage_;
};

} // namespace zk::kit
