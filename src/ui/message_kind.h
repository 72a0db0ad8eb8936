// The message kinds of the installer's message box and what each one shows
// and does: the icon, the four texts (keys of the "message_page" group of
// the language file), whether the No button is hidden, and the action of
// each answer.
//
//   kind  raised when                                 Yes          No         Close
//    2    close button before the end                 end          close box  close box
//    3    the product is running                      close box    close box  close box
//    4    the install folder cannot be used           close box    (hidden)   close box
//    6    the setup program did not finish in time    clear+close  (hidden)   close box
//    7    the MD5 of the download is wrong            clear+close  (hidden)   close box
//    8    no usable download address, result -1       end          (hidden)   end
//    9    download result -2 (network lost)           end          (hidden)   end
//   10    download result -3 or -4 (interrupted)      end          (hidden)   end
//   11    too little free space                       close box    (hidden)   close box
//   12    download result -6 (disk refuses writes)    end          (hidden)   end
//   13    the work folder cannot be used (names it)   close box    (hidden)   close box
//   14    the setup program ended with an error       close box    (hidden)   close box
//   15    an earlier run's setup program still runs   close box    (hidden)   close box
//          (names its file)
//   16    the server's file cannot be used, result    end          (hidden)   end
//          -7 (empty) or -8 (its sizes disagree); says why
//
// "end" ends the process at once with exit code 0; "clear+close" posts
// WM_CLEAR_DOWNLOAD to the owner, then closes the box. A number outside the
// table shows four empty texts and every answer only closes the box.
//
// A kind that names something (13: the folder, 15: the setup program's
// file, 16: what is wrong with the server's file) has a "%s" in its describe
// text where the name goes; the other kinds show their texts as they stand.
//
// Threads: constant tables and pure functions, any thread.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace zk::language {
struct LanguageFile;
}

namespace zk::ui {

enum class MessageKind : int {
  cancelInstall = 2,
  productRunning = 3,
  installFolderInvalid = 4,
  installTimedOut = 6,
  md5Mismatch = 7,
  noDownloadAddress = 8,
  networkDisconnected = 9,
  downloadInterrupted = 10,
  diskSpaceLow = 11,
  diskWriteFailed = 12,
  workFolderUnusable = 13,
  setupFailed = 14,
  setupStillRunning = 15,
  serverFileUnusable = 16,
};

// The answers; the number is also the result of the box's modal run.
enum class MessageButton : int { close = 0, yes = 1, no = 2 };

enum class MessageAction { closeBox, endProcess, clearDownloadThenClose };

inline constexpr std::string_view kHelpIcon = "skin\\message_help.png";
inline constexpr std::string_view kExclamationIcon = "skin\\message_exclamation.png";

struct MessageKindEntry {
  MessageKind kind;
  std::string_view icon;
  // Keys of the "message_page" group; an empty key gives an empty text.
  std::string_view describeKey;
  std::string_view questionKey;
  std::string_view yesKey;
  std::string_view noKey;
  bool hideNo;
};

std::span<const MessageKindEntry> messageKindTable();
// Null for a number outside the table.
const MessageKindEntry* messageKindEntry(MessageKind kind);

MessageAction answerAction(MessageKind kind, MessageButton button);

struct MessageBoxTexts {
  std::string describe;
  std::string question;
  std::string yes;
  std::string no;
  bool operator==(const MessageBoxTexts&) const = default;
};

// The four texts of kind from the file's "message_page" group; a missing
// label gives an empty text, and so do a missing group and an unknown kind.
// For a kind that names something, the first "%s" of the describe text
// becomes detail, which is shown as plain text (braces in it never become
// markup).
MessageBoxTexts messageBoxTexts(MessageKind kind, const language::LanguageFile& file, std::string_view detail = {});

} // namespace zk::ui
