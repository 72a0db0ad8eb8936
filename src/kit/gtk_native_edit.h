// A GtkEntry placed over an Edit control's rectangle: the user types into
// it, the control keeps its text in step. Styled by a CSS provider of its
// own: the window's font of the control, its text colour, no frame.
//
// Ownership: the GTK window host owns it; the entry lives in the host's
// GtkFixed and is destroyed with this object.
#pragma once

#include <gtk/gtk.h>

#include "kit/native_edit.h"

namespace zk::kit {

class Edit;

class GtkNativeEdit : public NativeEdit {
public:
  GtkNativeEdit(Edit& edit, GtkWidget* fixed);
  ~GtkNativeEdit() override;
  GtkNativeEdit(const GtkNativeEdit&) = delete;
  GtkNativeEdit& operator=(const GtkNativeEdit&) = delete;

  void setText(std::string_view text) override;
  void setReadOnly(bool readOnly) override;
  void place(const Rect& rect, bool visible) override;
  void focus() override;
  GtkWidget* widget() const { return entry_; }

private:
  static void onChanged(GtkEditable* editable, gpointer self);
  static gboolean onFocusIn(GtkWidget* widget, GdkEvent* event, gpointer self);
  void applyStyle();

  Edit& edit_;
  GtkWidget* fixed_;
  GtkWidget* entry_;
  GtkCssProvider* css_;
  bool updating_ = false;
  Rect placed_{};
  bool shown_ = false;
};

} // namespace zk::kit
