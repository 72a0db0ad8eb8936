/*
 * Wraps a GtkEntry and links it with an Edit in both directions. Text from the control enters
 * through setText, where updating_ mutes the "changed" signal; text typed by the user leaves
 * through onChanged to the control. The constructor attaches the object to the Edit and the
 * destructor detaches it, so the Edit must outlive it.
 */
#include "kit/gtk_native_edit.h"

#include <cstdio>
#include <string>

#include "kit/edit.h"
#include "kit/font_list.h"
#include "kit/window_core.h"

namespace zk::kit {

GtkNativeEdit::GtkNativeEdit(Edit& edit, GtkWidget* fixed)
    : edit_(edit), fixed_(fixed), entry_(gtk_entry_new()), css_(gtk_css_provider_new()) {
  gtk_entry_set_has_frame(GTK_ENTRY(entry_), FALSE);
  gtk_entry_set_max_length(GTK_ENTRY(entry_), edit.maxChars());
  gtk_entry_set_visibility(GTK_ENTRY(entry_), !edit.isPassword());
  gtk_style_context_add_provider(gtk_widget_get_style_context(entry_), GTK_STYLE_PROVIDER(css_),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  applyStyle();
  gtk_fixed_put(GTK_FIXED(fixed_), entry_, 0, 0);
  g_signal_connect(entry_, "changed", G_CALLBACK(onChanged), this);
  g_signal_connect(entry_, "focus-in-event", G_CALLBACK(onFocusIn), this);
  // Comes last because it calls back into setText and setReadOnly, which need the finished entry.
  edit_.attachNative(this);
}

GtkNativeEdit::~GtkNativeEdit() {
  // Detached first, so the control no longer calls a field that is going away; then the signals,
  // so that destroying the entry calls nothing here.
  edit_.attachNative(nullptr);
  g_signal_handlers_disconnect_by_data(entry_, this);
  gtk_widget_destroy(entry_);
  g_object_unref(css_);
}

void GtkNativeEdit::applyStyle() {
  const WindowCore* window = edit_.window();
  FontSpec font;
  if (window) font = window->fonts().font(edit_.font());
  // A text colour of 0 counts as unset: the window's default follows, or opaque black without a
  // window.
  uint32_t color = edit_.textColor() ? edit_.textColor() : window ? window->defaultTextColor() : 0xFF000000;
  const uint32_t bk = edit_.nativeBkColor();
  char css[512];
  // CSS gets six hex digits, so the mask drops the alpha byte: 0xFF112233 becomes #112233.
  std::snprintf(css, sizeof css,
                "entry { font-family: \"%s\", sans-serif; font-size: %dpx; font-weight: %s; color: #%06x;"
                " background: #%06x; border: none; box-shadow: none; outline: none; padding: 0 2px;"
                " min-height: 0; }",
                font.family.c_str(), font.size, font.bold ? "bold" : "normal", color & 0xFFFFFF, bk & 0xFFFFFF);
  gtk_css_provider_load_from_data(css_, css, -1, nullptr);
}

void GtkNativeEdit::setText(std::string_view text) {
  const std::string value(text);
  // Setting equal text again would disturb the cursor for nothing.
  if (value == gtk_entry_get_text(GTK_ENTRY(entry_))) return;
  // gtk_entry_set_text emits "changed" while it runs; without the flag, text set by code would be
  // reported as typed by the user.
  updating_ = true;
  gtk_entry_set_text(GTK_ENTRY(entry_), value.c_str());
  updating_ = false;
}

void GtkNativeEdit::setReadOnly(bool readOnly) { gtk_editable_set_editable(GTK_EDITABLE(entry_), !readOnly); }

void GtkNativeEdit::place(const Rect& rect, bool visible) {
  if (visible && !rect.empty()) {
    // placed_ outlives hiding, so a field shown again at the same place is not moved or resized.
    if (!(rect == placed_)) {
      gtk_fixed_move(GTK_FIXED(fixed_), entry_, rect.left, rect.top);
      gtk_widget_set_size_request(entry_, rect.width(), rect.height());
      placed_ = rect;
    }
    if (!shown_) gtk_widget_show(entry_);
    shown_ = true;
  } else {
    if (shown_) gtk_widget_hide(entry_);
    shown_ = false;
  }
}

void GtkNativeEdit::focus() {
  // A hidden entry is left alone, and so is one that already has the focus.
  if (shown_ && !gtk_widget_has_focus(entry_)) gtk_widget_grab_focus(entry_);
}

void GtkNativeEdit::onChanged(GtkEditable* editable, gpointer self) {
  auto* native = static_cast<GtkNativeEdit*>(self);
  if (native->updating_) return;
  native->edit_.textFromNative(gtk_entry_get_text(GTK_ENTRY(editable)));
}

gboolean GtkNativeEdit::onFocusIn(GtkWidget*, GdkEvent*, gpointer self) {
  auto* native = static_cast<GtkNativeEdit*>(self);
  // A click into the entry bypasses the window core, so the core is told here which control has
  // the focus.
  if (WindowCore* window = native->edit_.window()) window->setFocus(&native->edit_);
  // FALSE lets the entry's own focus handling go on.
  return FALSE;
}

} // namespace zk::kit
