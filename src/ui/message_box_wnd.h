// The installer's own skinned, modal message box ("MessageBox.xml").
//
// The kind alone decides the icon, the four texts (from the "message_page"
// group of the language file of the given language index; a kind that names
// something shows the given detail in its text), whether No is
// shown, and what each answer does (message_kind.h): close the box, end the
// process at once with exit code 0, or post WM_CLEAR_DOWNLOAD to the owner
// and close. A language file that cannot be read leaves the layout's own
// texts; a file without "message_page" gives four empty texts. Escape
// answers as No does, or as the close button where No is hidden.
//
// Use show(): it builds the box over its owner, restores a minimised owner,
// centres and shows the box and runs it modally (the owner is disabled)
// until an answer closes it. The box lives on show()'s stack for that one
// showing.
//
// Threads: main thread. show() called from another thread runs the box on
// the main thread and waits for it (the main loop must be running).
#pragma once

#include <string>

#include "kit/window_impl_base.h"
#include "ui/message_kind.h"

namespace zk::kit {
class Button;
class Control;
} // namespace zk::kit

namespace zk::ui {

class MessageBoxWnd : public kit::WindowImplBase {
public:
  static constexpr const char* kTitle = "MSGUIDemo";

  MessageBoxWnd(MessageKind kind, int languageIndex, std::string detail = {});

  // Shows a box of kind in language languageIndex over owner (may be null)
  // and returns when it is closed: the MessageButton that closed it as an
  // int, or -1 when the box could not be built or nobody answered (a
  // headless host without a modal driver). Answers that end the process do
  // not return. detail: what a kind that names something names (the folder
  // of kind 13).
  static int show(kit::Host& host, kit::WindowImplBase* owner, MessageKind kind, int languageIndex,
                  const std::string& detail = {});

  std::string windowClassName() const override { return "MESSAGEBOX_UI_Frame"; }
  std::string skinFile() const override { return "MessageBox.xml"; }
  void InitWindow() override;
  void onClick(kit::Notification& notification) override;
  // "headerclick": nothing to do.
  virtual void onHeaderClick(kit::Notification&) {}

  MessageKind kind() const { return kind_; }
  int languageIndex() const { return language_; }

private:
  void fillTexts();
  void answer(MessageButton button);

  const MessageKind kind_;
  const int language_;
  const std::string detail_;
  kit::Button* closeButton_ = nullptr;
  kit::Button* minButton_ = nullptr;
  kit::Button* yesButton_ = nullptr;
  kit::Button* noButton_ = nullptr;
  kit::Control* describe_ = nullptr;
  kit::Control* question_ = nullptr;
  kit::Control* icon_ = nullptr;
};

} // namespace zk::ui
