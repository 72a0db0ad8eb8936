/*
 * Shows a single notice in the message box's layout, with its wording supplied by the caller. It
 * reuses that layout by overwriting the icon and texts and hiding No, so no language file is
 * needed.
 */
#include "ui/plain_message_wnd.h"

#include "kit/control.h"
#include "ui/message_kind.h"

namespace zk::ui {

int PlainMessageWnd::show(kit::Host& host, const std::string& caption, const std::string& text) {
  return kit::runOnMainAndWait(host, [&host, &caption, &text] {
    PlainMessageWnd box(text);
    if (!box.create(host, nullptr, {caption})) return -1;
    box.centerWindow();
    box.showWindow(true, true);
    return box.showModal();
  });
}

void PlainMessageWnd::InitWindow() {
  if (kit::Control* icon = findControl("iconimage")) icon->setBkImage(ui::kExclamationIcon);
  if (kit::Control* describe = findControl("msg_describe")) describe->setText(text_);
  if (kit::Control* yes = findControl("btn_yes")) yes->setText("OK");
  if (kit::Control* no = findControl("btn_no")) no->setVisible(false);
  if (kit::Control* question = findControl("msg_question")) question->setText("");
}

void PlainMessageWnd::onClick(kit::Notification& notification) {
  // Both buttons give the same result, 1, so a caller can tell a closed notice only from the -1 of
  // a failed one.
  if (notification.senderName == "btn_yes" || notification.senderName == "closebtn") close(1);
}

} // namespace zk::ui
