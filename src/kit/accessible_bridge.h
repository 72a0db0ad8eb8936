// The bridge between one core and the ATK objects of its accessible tree
// (accessible_atk.h): it makes one object per node on first use and holds
// a reference to each, remembers what clients were last told about every
// object, and after a change, once the loop is idle, raises the signal of
// each difference. The canvas's accessible object owns it; the node
// objects and the canvas widget only look it up (weakly), so an object
// that a client still holds finds it gone and turns defunct.
//
// Threads: main thread only.
#pragma once

#include <atk/atk.h>
#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/accessible_model.h"

namespace zk::kit {

class WindowCore;

// What clients were last told about one object (the window: no node).
struct Told {
  std::vector<AccessibleNode> children;
  AccessibleStates states;
  std::string name;
  std::optional<AccessibleValue> value;
  std::string text;
};

class Bridge : public std::enable_shared_from_this<Bridge> {
public:
  // window is the canvas's accessible object, which owns the bridge; core
  // is null when the canvas was detached before.
  Bridge(WindowCore* core, GtkWidget* canvas, AtkObject* window);
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // Null once detached.
  WindowCore* core() const { return core_; }
  GtkWidget* canvas() const { return canvas_; }

  // The children of node (none: the window's), as the controls show them.
  std::vector<AccessibleNode> children(const std::optional<AccessibleNode>& node) const;

  // The object of node, made on first use, under parent.
  AtkObject* objectFor(const AccessibleNode& node, AtkObject* parent);

  // The controls may have changed: announce() runs when the loop is idle.
  void schedule();

  // Compares every object that clients know with what the controls show
  // now and raises a signal for each difference.
  void announce();

  // Lets go of the core: every object turns defunct.
  void detach();

private:
  Told look(const std::optional<AccessibleNode>& node) const;
  AtkObject* objectOf(const std::optional<AccessibleNode>& node);
  void announceChildren(AtkObject* parent, const std::vector<AccessibleNode>& was,
                        const std::vector<AccessibleNode>& now);

  WindowCore* core_;
  GtkWidget* canvas_;
  AtkObject* window_;
  std::map<AccessibleNode, AtkObject*> objects_; // one reference each
  std::map<std::optional<AccessibleNode>, Told> told_;
  guint idle_ = 0;
};

} // namespace zk::kit
