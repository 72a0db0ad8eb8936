#include "ui/message_kind.h"

#include "language/language_file.h"

namespace zk::ui {

namespace {

constexpr MessageKindEntry kKinds[] = {
    {MessageKind::cancelInstall, kHelpIcon, "CancelDesText", "CancelQueText", "YesText", "NoText", false},
    {MessageKind::productRunning, kHelpIcon, "AppExistDesText", "AppExistQueText", "YesText", "NoText", false},
    {MessageKind::installFolderInvalid, kExclamationIcon, "PathErrorDesText", "", "OkButtonText", "", true},
    {MessageKind::installTimedOut, kExclamationIcon, "InstallRunTimeOutDesText", "InstallRunTimeOutQueText",
     "ConfirmText", "CancelText", true},
    {MessageKind::md5Mismatch, kExclamationIcon, "MD5FailDesText", "MD5FailQueText", "ConfirmText", "CancelText", true},
    // "UrlFailDexText" (not "Des") is the key the language files use; keep it.
    {MessageKind::noDownloadAddress, kExclamationIcon, "UrlFailDexText", "UrlFailQueText", "ConfirmText", "CancelText",
     true},
    {MessageKind::networkDisconnected, kExclamationIcon, "InternetFailDesText", "InternetFailQueText", "ConfirmText",
     "CancelText", true},
    {MessageKind::downloadInterrupted, kExclamationIcon, "InternetTimeoutDesText", "InternetTimeoutQueText",
     "ConfirmText", "CancelText", true},
    {MessageKind::diskSpaceLow, kExclamationIcon, "NoEnoughSpaceDesText", "", "OkButtonText", "", true},
    {MessageKind::diskWriteFailed, kExclamationIcon, "DiskWriteFailDesText", "", "ConfirmText", "CancelText", true},
    {MessageKind::workFolderUnusable, kExclamationIcon, "WorkFolderFailDesText", "", "OkButtonText", "", true},
    {MessageKind::setupFailed, kExclamationIcon, "SetupFailDesText", "", "OkButtonText", "", true},
    {MessageKind::setupStillRunning, kExclamationIcon, "SetupRunningDesText", "", "OkButtonText", "", true},
    {MessageKind::serverFileUnusable, kExclamationIcon, "ServerFileFailDesText", "", "ConfirmText", "CancelText", true},
};

constexpr std::string_view kDetailPlaceholder = "%s";

// The kinds whose describe text has a place for a name.
bool namesSomething(MessageKind kind) {
  return kind == MessageKind::workFolderUnusable || kind == MessageKind::setupStillRunning ||
         kind == MessageKind::serverFileUnusable;
}

// detail with a zero-width space after every "{", so that a folder named
// like a markup tag ("{n}", "{c #ff0000}") shows as it is named.
std::string plainDetail(std::string_view detail) {
  // Going byte by byte is sound for UTF-8, where "{" never occurs inside a longer character. "{n}"
  // becomes "{", the zero-width space, then "n}", so the braces no longer enclose a bare tag name.
  std::string plain;
  for (const char c : detail) {
    plain += c;
    if (c == '{') plain += "\u200B";
  }
  return plain;
}

// An empty key means the kind has no such text, so the file is not asked for it.
std::string textOf(const language::LanguageFile& file, std::string_view key) {
  return key.empty() ? std::string() : file.messageText(key);
}

} // namespace

std::span<const MessageKindEntry> messageKindTable() { return kKinds; }

// The pointer leads into the constant table and stays valid for the whole run. Number 5, for one,
// has no row and gives null.
const MessageKindEntry* messageKindEntry(MessageKind kind) {
  for (const MessageKindEntry& entry : kKinds) {
    if (entry.kind == kind) return &entry;
  }
  return nullptr;
}

MessageAction answerAction(MessageKind kind, MessageButton button) {
  switch (kind) {
  case MessageKind::cancelInstall:
    return button == MessageButton::yes ? MessageAction::endProcess : MessageAction::closeBox;
  case MessageKind::installTimedOut:
  case MessageKind::md5Mismatch:
    return button == MessageButton::yes ? MessageAction::clearDownloadThenClose : MessageAction::closeBox;
  case MessageKind::noDownloadAddress:
  case MessageKind::networkDisconnected:
  case MessageKind::downloadInterrupted:
  case MessageKind::diskWriteFailed:
  case MessageKind::serverFileUnusable:
    // No is hidden for these kinds; should it ever be pressed it only closes.
    return button == MessageButton::no ? MessageAction::closeBox : MessageAction::endProcess;
  case MessageKind::productRunning:
  case MessageKind::installFolderInvalid:
  case MessageKind::diskSpaceLow:
  case MessageKind::workFolderUnusable:
  case MessageKind::setupFailed:
  case MessageKind::setupStillRunning: return MessageAction::closeBox;
  }
  return MessageAction::closeBox;
}

MessageBoxTexts messageBoxTexts(MessageKind kind, const language::LanguageFile& file, std::string_view detail) {
  const MessageKindEntry* entry = messageKindEntry(kind);
  if (entry == nullptr || !file.messagePage) return {};
  // The initialisers follow the member order of MessageBoxTexts: describe, question, yes, no.
  MessageBoxTexts texts{textOf(file, entry->describeKey), textOf(file, entry->questionKey), textOf(file, entry->yesKey),
                        textOf(file, entry->noKey)};
  if (namesSomething(kind)) {
    // Only the first placeholder is replaced and the result is not searched again, so a "%s"
    // inside the folder's name stays. "Cannot use %s" with "/tmp/a" gives "Cannot use /tmp/a"; a
    // text without the placeholder is left unchanged.
    if (const size_t at = texts.describe.find(kDetailPlaceholder); at != std::string::npos) {
      texts.describe.replace(at, kDetailPlaceholder.size(), plainDetail(detail));
    }
  }
  return texts;
}

} // namespace zk::ui
