/*
 * Runs the installer's modal message box from building it to acting on its answer. The box is
 * built on the main thread, its controls are looked up once and filled from the language file, and
 * the modal loop then runs until an answer closes it. Button clicks and the Escape key both end in
 * one function, which asks the kind's table of actions what to do. A control the layout lacks
 * stays null, so each use checks for that first.
 */
#include "ui/message_box_wnd.h"

#include <gdk/gdkkeysyms.h>
#include <utility>

#include "kit/button.h"
#include "kit/control.h"
#include "language/language_file.h"
#include "language/language_texts.h"
#include "ui/main_window_messages.h"
#include "ui/process_exit.h"

namespace zk::ui {

MessageBoxWnd::MessageBoxWnd(MessageKind kind, int languageIndex, std::string detail)
    : kind_(kind), language_(languageIndex), detail_(std::move(detail)) {
  bindNotify("headerclick", [this](kit::Notification& n) { onHeaderClick(n); });
  // Escape answers as No does, or as the close button where the box has
  // no No.
  bindNotify("keydown", [this](kit::Notification& n) {
    if (n.wParam != GDK_KEY_Escape) return;
    answer(noButton_ != nullptr && noButton_->isVisible() ? MessageButton::no : MessageButton::close);
  });
}

// The calling thread waits for the lambda to finish, which is why host and detail can be captured
// by reference.
int MessageBoxWnd::show(kit::Host& host, kit::WindowImplBase* owner, MessageKind kind, int languageIndex,
                        const std::string& detail) {
  return kit::runOnMainAndWait(host, [&host, owner, kind, languageIndex, &detail] {
    MessageBoxWnd box(kind, languageIndex, detail);
    if (!box.create(host, owner, {kTitle})) return -1;
    // A box must not wait behind a minimised main window.
    if (owner != nullptr) owner->sendSysCommand(kit::SysCommand::restore);
    box.centerWindow();
    box.showWindow(true, true);
    return box.showModal();
  });
}

void MessageBoxWnd::InitWindow() {
  closeButton_ = findControl<kit::Button>("closebtn");
  minButton_ = findControl<kit::Button>("minbtn");
  yesButton_ = findControl<kit::Button>("btn_yes");
  noButton_ = findControl<kit::Button>("btn_no");
  describe_ = findControl("msg_describe");
  question_ = findControl("msg_question");
  icon_ = findControl("iconimage");
  fillTexts();
}

void MessageBoxWnd::fillTexts() {
  language::LanguageFile file;
  // Leaving before any setter runs keeps the layout's wording, icon and No button together.
  if (language::readLanguageFile(*host().package(), language_, file) != language::LanguageFileResult::ok) {
    return; // the layout's texts stay
  }
  if (file.installPage) language::applyButtonNames(language::installPageTexts(*file.installPage), core());
  const MessageBoxTexts texts = messageBoxTexts(kind_, file, detail_);
  // Without a message page the icon and the No button stay as the layout has them, while the four
  // texts below are still set, to empty strings.
  if (file.messagePage) {
    if (const MessageKindEntry* entry = messageKindEntry(kind_)) {
      if (icon_ != nullptr) icon_->setBkImage(entry->icon);
      if (entry->hideNo && noButton_ != nullptr) noButton_->setVisible(false);
    }
  }
  if (yesButton_ != nullptr) yesButton_->setText(texts.yes);
  if (noButton_ != nullptr) noButton_->setText(texts.no);
  if (describe_ != nullptr) describe_->setText(texts.describe);
  if (question_ != nullptr) question_->setText(texts.question);
}

// Senders are matched by pointer. The null test comes first because a missing button is null too,
// and a notification without a sender would otherwise match it.
void MessageBoxWnd::onClick(kit::Notification& notification) {
  const kit::Control* sender = notification.sender;
  if (sender != nullptr && sender == yesButton_) {
    answer(MessageButton::yes);
  } else if (sender != nullptr && sender == noButton_) {
    answer(MessageButton::no);
  } else if (sender != nullptr && sender == closeButton_) {
    answer(MessageButton::close);
  } else if (sender != nullptr && sender == minButton_) {
    sendSysCommand(kit::SysCommand::minimize); // hidden in the layout
  }
}

void MessageBoxWnd::answer(MessageButton button) {
  switch (answerAction(kind_, button)) {
  // No break is needed, as endProcessNow never returns.
  case MessageAction::endProcess: endProcessNow(0);
  case MessageAction::clearDownloadThenClose:
    // Posted before the box closes; with no owner nothing is posted and the box just closes.
    if (owner() != nullptr) owner()->postMessage(WM_CLEAR_DOWNLOAD);
    break;
  case MessageAction::closeBox: break;
  }
  // The button's number becomes the modal result: 0 for close, 1 for Yes, 2 for No, which leaves
  // -1 free for a box that was not built.
  close(static_cast<int>(button));
}

} // namespace zk::ui
