/*
 * Checks the installer's message boxes on a host without a screen: the texts, icon and buttons of
 * a kind in a given language, and what an answer returns, sends to the owner or ends. A test
 * installs a modal driver on the host and then calls MessageBoxWnd::show; the host hands the open
 * box to the driver, which reads its controls, clicks or sends keys. What the driver saw comes
 * back through captured locals, and the answer comes back as show's result. The driver must
 * therefore be set before show, and the package before that, since texts and layout come from it.
 * Messages to the owner are checked after host.runPending() has let the loop deliver them.
 */
#include "ui/message_box_wnd.h"

#include <atomic>
#include <functional>
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "kit/control.h"
#include "kit/embedded_package.h"
#include "kit/headless_host.h"
#include "kit/headless_window.h"
#include "kit/text_markup.h"
#include "kit/window_core.h"
#include "language/language_fixtures.h"
#include "ui/main_window_messages.h"

namespace {

using zk::kit::WindowCore;
using zk::ui::MessageBoxWnd;
using zk::ui::MessageKind;

// Also the icon the layout itself carries: it shows for kinds outside the table and when the
// language file has no message_page. Seeing it where kExclamation is expected means the box was
// not filled in for its kind.
constexpr const char* kHelp = "skin\\message_help.png";
constexpr const char* kExclamation = "skin\\message_exclamation.png";

// What the user sees of an open box.
struct BoxView {
  std::string title;
  // The file name as the skin writes it, with a backslash, so it compares equal to kHelp or
  // kExclamation.
  std::string icon;
  // The raw text of the control, markup tags included; a test that wants what is drawn passes it
  // through parseMarkup first.
  std::string describe;
  std::string question;
  std::string yes;
  std::string no;
  // Kept apart from the texts because a hidden button may still have one: md5Mismatch gives No the
  // text "Cancel" and hides it.
  bool yesVisible = false;
  bool noVisible = false;
  zk::kit::Rect bounds;
};

// Copies everything out while the box is open, so that the tests can compare after show has
// returned. The control names must exist in the box's layout, because the results of findControl
// are used without a check.
BoxView viewOf(WindowCore& core) {
  BoxView view;
  // Title and bounds are read through the headless window class. With another kind of host window
  // both would keep their defaults, and the title check would fail rather than the cast.
  if (auto* window = dynamic_cast<zk::kit::HeadlessWindow*>(core.hostWindow())) {
    view.title = window->title();
    view.bounds = window->bounds();
  }
  view.icon = core.findControl("iconimage")->bkImage().spec.file;
  view.describe = core.findControl("msg_describe")->text();
  view.question = core.findControl("msg_question")->text();
  view.yes = core.findControl("btn_yes")->text();
  view.no = core.findControl("btn_no")->text();
  view.yesVisible = core.findControl("btn_yes")->isVisible();
  view.noVisible = core.findControl("btn_no")->isVisible();
  return view;
}

class MessageBoxTest : public ::testing::Test {
protected:
  // The package is set before a window is created. The owner is really opened and shown because
  // the tests look at its enabled and minimised state and at the messages it receives.
  void SetUp() override {
    host.setPackage(&zk::kit::embeddedSkinPackage());
    ASSERT_TRUE(owner.create(host, nullptr, {"owner"}));
    owner.showWindow();
  }

  // Shows a box whose modal run only looks at it (the run then ends with -1).
  BoxView look(MessageKind kind, int language, const std::string& detail = {}) {
    // The driver writes to these locals by reference and nothing here takes it off the host again.
    // A test that shows another box must set a driver of its own first, as look and answer do.
    BoxView view;
    int looks = 0;
    host.setModalDriver([&](WindowCore& core) {
      if (looks++ == 0) view = viewOf(core);
    });
    // -1 is the result of a run that ended unanswered. Together with the count of one look it
    // shows that the box neither closed by itself nor was run twice.
    EXPECT_EQ(MessageBoxWnd::show(host, &owner, kind, language, detail), -1);
    EXPECT_EQ(looks, 1);
    return view;
  }

  // Shows a box and presses button once.
  int answer(MessageKind kind, const char* button) {
    // Stays false until a click is accepted, so a second call of the driver cannot press again. A
    // button that could not be clicked shows up as a failure naming it, not just as an unexpected
    // result.
    bool pressed = false;
    host.setModalDriver([&](WindowCore& core) {
      if (!pressed) pressed = core.click(button);
    });
    const int result = MessageBoxWnd::show(host, &owner, kind, 0);
    EXPECT_TRUE(pressed) << button;
    return result;
  }

  // Declared before owner, so it is destroyed after it: the owner window is created on this host
  // and must not outlive it.
  zk::kit::HeadlessHost host;
  zk::uitest::RecordingOwner owner;
};

// The markup around a describe text in the shipped language files. For md5Mismatch in English the
// whole is "{f 1}Failed to verify MD5, please install it again{/c}{/f}".
const char* const kOpenDescribe = "{f 1}";
const char* const kClose = "{/c}{/f}";

TEST_F(MessageBoxTest, EachKindShowsItsIconTextsAndButtonsInEnglishAndGerman) {
  // The texts are compared byte for byte, so the double blank in "install it  again" and the blank
  // that ends the network texts belong to the expectation. The No text and noVisible are separate
  // columns because a hidden No can have a text.
  const struct {
    MessageKind kind;
    const char* icon;
    const char* english; // describe text between "{f 1}" and "{/c}{/f}"
    const char* yes;
    const char* no;
    const char* german;
    const char* ja;
    const char* nein;
    bool noVisible;
  } cases[] = {
      {MessageKind::cancelInstall, kHelp, "Are you sure to cancel installation?", "Yes", "No",
       "Möchten Sie die Installation wirklich abbrechen?", "Ja", "Nein", true},
      {MessageKind::productRunning, kHelp,
       "Lumivo is running now. If you want to re-install it\xEF\xBC\x8C please close it firstly!", "Yes", "No",
       "Lumivo wird gerade ausgeführt. Bitte schließen Sie das Programm, bevor Sie es neu installieren.", "Ja", "Nein",
       true},
      {MessageKind::installFolderInvalid, kExclamation,
       "The installation path you have selected is invalid. Please choose again!", "OK", "",
       "Der ausgewählte Installationspfad ist ungültig. Bitte wählen Sie einen anderen.", "OK", "", false},
      {MessageKind::installTimedOut, kExclamation,
       "It takes more time than expected to install it. As the installation file may be corrupt or missing, "
       "please install it  again!",
       "Confirm", "Cancel",
       "Die Installation dauert länger als erwartet. Die Installationsdatei ist möglicherweise beschädigt oder "
       "fehlt. Bitte installieren Sie erneut.",
       "Bestätigen", "Abbrechen", false},
      {MessageKind::md5Mismatch, kExclamation, "Failed to verify MD5, please install it again", "Confirm", "Cancel",
       "Die MD5-Prüfung ist fehlgeschlagen. Bitte installieren Sie erneut.", "Bestätigen", "Abbrechen", false},
      {MessageKind::noDownloadAddress, kExclamation, "Failed to connect to the server, please install it again",
       "Confirm", "Cancel", "Keine Verbindung zum Server möglich. Bitte installieren Sie erneut.", "Bestätigen",
       "Abbrechen", false},
      {MessageKind::networkDisconnected, kExclamation,
       "Your network is disconnected. Please check to see if the network is connected properly. ", "Confirm", "Cancel",
       "Ihre Netzwerkverbindung ist getrennt. Bitte prüfen Sie, ob das Netzwerk richtig verbunden ist.", "Bestätigen",
       "Abbrechen", false},
      {MessageKind::downloadInterrupted, kExclamation,
       "Your download has been interrupted. Please check to see if the network is connected properly. ", "Confirm",
       "Cancel", "Ihr Download wurde unterbrochen. Bitte prüfen Sie, ob das Netzwerk richtig verbunden ist.",
       "Bestätigen", "Abbrechen", false},
      {MessageKind::diskSpaceLow, kExclamation, "Insufficient disk space! Please change the storage path.", "OK", "",
       "Nicht genügend Speicherplatz! Bitte wählen Sie einen anderen Speicherort.", "OK", "", false},
      {MessageKind::diskWriteFailed, kExclamation,
       "The download could not be saved: the disk is full or cannot be written. Please free some space and install "
       "it again.",
       "Confirm", "Cancel",
       "Der Download konnte nicht gespeichert werden: Der Datenträger ist voll. Bitte Speicher freigeben und erneut "
       "installieren.",
       "Bestätigen", "Abbrechen", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // Language 0 is English and 4 German; the row's texts are wrapped in the markup here so that
    // the table holds only the words.
    const struct {
      int language;
      std::string describe;
      const char* yes;
      const char* no;
    } languages[] = {{0, std::string(kOpenDescribe) + c.english + kClose, c.yes, c.no},
                     {4, std::string(kOpenDescribe) + c.german + kClose, c.ja, c.nein}};
    for (const auto& l : languages) {
      SCOPED_TRACE(l.language);
      const BoxView view = look(c.kind, l.language);
      EXPECT_EQ(view.title, "MSGUIDemo");
      EXPECT_EQ(view.icon, c.icon);
      EXPECT_EQ(view.describe, l.describe);
      EXPECT_EQ(view.question, "");
      EXPECT_EQ(view.yes, l.yes);
      EXPECT_EQ(view.no, l.no);
      EXPECT_TRUE(view.yesVisible);
      EXPECT_EQ(view.noVisible, c.noVisible);
    }
  }
}

// The failures told only in words of their own: the work folder and the
// earlier run's setup program that still runs (each named in the text, in
// every language that has the text), what is wrong with the server's file
// (said in the text the same way) and the setup program's error. A folder
// named like markup shows as named, not as markup.
TEST_F(MessageBoxTest, TheUnusableWorkFolderIsNamedInEveryLanguage) {
  // The blank in the folder name is deliberate test data: the path must come through whole, both
  // in the raw text and after the markup is parsed.
  const std::string folder = "/home/ana/.cache/Zendrik Lumivo/";
  const std::string setupFile = "LumivoSetup5.0.0.0.exe";
  for (int language = 0; language < 8; ++language) {
    SCOPED_TRACE(language);
    const bool hasTexts = language != 2; // the Chinese file has only the first fourteen message texts
    const BoxView work = look(MessageKind::workFolderUnusable, language, folder);
    // Compares two truths: the folder is found exactly when the language has the text. Language 2
    // must therefore not show it, while the other seven must.
    EXPECT_EQ(work.describe.find(folder) != std::string::npos, hasTexts) << work.describe;
    // A placeholder left in the text would mean that the detail was not put in. This holds for
    // language 2 as well.
    EXPECT_EQ(work.describe.find("%s"), std::string::npos) << work.describe;
    EXPECT_FALSE(work.noVisible);
    const BoxView server = look(MessageKind::serverFileUnusable, language, "the file has no bytes (its size is 0)");
    // The text puts the detail in parentheses of its own. This detail already ends with a pair, so
    // the full match ends in two: "(the file has no bytes (its size is 0))".
    EXPECT_EQ(server.describe.find("(the file has no bytes (its size is 0))") != std::string::npos, hasTexts)
        << server.describe;
    EXPECT_EQ(server.describe.find("%s"), std::string::npos) << server.describe;
    const BoxView setup = look(MessageKind::setupFailed, language);
    EXPECT_EQ(!setup.describe.empty(), hasTexts);
    const BoxView running = look(MessageKind::setupStillRunning, language, setupFile);
    EXPECT_EQ(running.describe.find(setupFile) != std::string::npos, hasTexts) << running.describe;
    EXPECT_EQ(running.describe.find("%s"), std::string::npos) << running.describe;
    EXPECT_FALSE(running.noVisible);
    if (hasTexts) {
      EXPECT_EQ(work.icon, kExclamation);
      EXPECT_EQ(setup.icon, kExclamation);
      EXPECT_EQ(running.icon, kExclamation);
      // Guards against two kinds sharing one text, which the checks for a non-empty text would let
      // pass.
      EXPECT_NE(work.describe, setup.describe);
      EXPECT_NE(running.describe, setup.describe);
      EXPECT_NE(zk::kit::parseMarkup(work.describe).plain.find(folder), std::string::npos);
      // In the user's language: no language shows another's text.
      if (language != 0) {
        // Both boxes get the same file name, so a difference can only come from the words around
        // it.
        EXPECT_NE(running.describe, look(MessageKind::setupStillRunning, 0, setupFile).describe);
      }
    }
  }

  // "{n}" and "{c #ff0000}" are written like tags. The box puts a zero width space after each "{",
  // so the parser finds no tag and "/srv/{n}" stays readable, with an invisible character between
  // "{" and "n".
  const std::string markupFolder = "/srv/{n}{c #ff0000}x/";
  const BoxView view = look(MessageKind::workFolderUnusable, 0, markupFolder);
  const std::string plain = zk::kit::parseMarkup(view.describe).plain;
  const std::string zeroWidthSpace = "\u200B";
  EXPECT_NE(plain.find("/srv/{" + zeroWidthSpace + "n}{" + zeroWidthSpace + "c #ff0000}x/"), std::string::npos)
      << plain;
  // Had "{n}" been taken as a tag, a line break would stand in the plain text in its place.
  EXPECT_EQ(plain.find('\n'), std::string::npos);
  // A detail given to a kind whose text has no place for it changes nothing.
  EXPECT_EQ(look(MessageKind::md5Mismatch, 0, markupFolder).describe,
            "{f 1}Failed to verify MD5, please install it again{/c}{/f}");
}

// Every key of "message_page", with its own name as its text.
std::string keyNamedLanguageFile(const std::vector<std::string>& omit = {}) {
  // The labels must sit in message_page inside language_test, the nesting in which the box looks
  // for them; the return line closes the three open layouts.
  std::string file = "<VerticalLayout><VerticalLayout name=\"language_test\"><VerticalLayout name=\"message_page\">";
  for (const std::string& key : zk::uitest::messagePageKeys()) {
    if (std::find(omit.begin(), omit.end(), key) != omit.end()) continue;
    file += "<Label name=\"" + key + "\" text=\"" + key + "\"/>";
  }
  return file + "</VerticalLayout></VerticalLayout></VerticalLayout>";
}

// With keys as texts, the view tells which key filled which control. The expected describe is the
// bare key, which shows that "{f 1}" comes from the language file and is not added by the box. The
// question keys are visible here too, although the shipped English and German questions checked
// above are empty.
TEST_F(MessageBoxTest, EachKindTakesItsOwnKeys) {
  auto files = zk::uitest::embeddedFiles();
  files["language/language_english.xml"] = keyNamedLanguageFile();
  zk::uitest::PackageOf package(files);
  host.setPackage(&package.package());
  const struct {
    // Plain numbers instead of enumerators, so the test also pins the numbering of MessageKind and
    // can name values it has no row for, such as 1 and 5.
    int kind;
    const char* describe;
    const char* question;
    const char* yes;
    const char* no;
    const char* icon;
    bool noVisible;
  } cases[] = {
      {2, "CancelDesText", "CancelQueText", "YesText", "NoText", kHelp, true},
      {3, "AppExistDesText", "AppExistQueText", "YesText", "NoText", kHelp, true},
      {4, "PathErrorDesText", "", "OkButtonText", "", kExclamation, false},
      {6, "InstallRunTimeOutDesText", "InstallRunTimeOutQueText", "ConfirmText", "CancelText", kExclamation, false},
      {7, "MD5FailDesText", "MD5FailQueText", "ConfirmText", "CancelText", kExclamation, false},
      {8, "UrlFailDexText", "UrlFailQueText", "ConfirmText", "CancelText", kExclamation, false},
      {9, "InternetFailDesText", "InternetFailQueText", "ConfirmText", "CancelText", kExclamation, false},
      {10, "InternetTimeoutDesText", "InternetTimeoutQueText", "ConfirmText", "CancelText", kExclamation, false},
      {11, "NoEnoughSpaceDesText", "", "OkButtonText", "", kExclamation, false},
      {12, "DiskWriteFailDesText", "", "ConfirmText", "CancelText", kExclamation, false},
      {13, "WorkFolderFailDesText", "", "OkButtonText", "", kExclamation, false},
      {14, "SetupFailDesText", "", "OkButtonText", "", kExclamation, false},
      {15, "SetupRunningDesText", "", "OkButtonText", "", kExclamation, false},
      {16, "ServerFileFailDesText", "", "ConfirmText", "CancelText", kExclamation, false},
      // Numbers outside the table: four empty texts, the layout's icon and buttons.
      {5, "", "", "", "", kHelp, true},
      {1, "", "", "", "", kHelp, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const BoxView view = look(static_cast<MessageKind>(c.kind), 0);
    EXPECT_EQ(view.describe, c.describe);
    EXPECT_EQ(view.question, c.question);
    EXPECT_EQ(view.yes, c.yes);
    EXPECT_EQ(view.no, c.no);
    EXPECT_EQ(view.icon, c.icon);
    EXPECT_EQ(view.noVisible, c.noVisible);
  }
}

// Three degrees of loss, three results: a missing key empties its own control only; a missing
// message_page empties the texts and leaves the layout's icon; a missing file leaves the layout's
// texts as well.
TEST_F(MessageBoxTest, LanguageFileFaults) {
  auto shipped = zk::uitest::embeddedFiles();
  std::string english = shipped["language/language_english.xml"];
  const auto confirm = english.find("<Label name=\"ConfirmText\"");
  // Without the label the erase below would start at npos and throw std::out_of_range; this stops
  // with a clear failure instead.
  ASSERT_NE(confirm, std::string::npos);
  std::string withoutConfirm = english;
  // The count runs from the start of the label to just behind its "/>", hence the 2.
  withoutConfirm.erase(confirm, english.find("/>", confirm) + 2 - confirm);
  std::string withoutMessages = english;
  const auto group = english.find("<VerticalLayout name=\"message_page\">");
  // 17 is the length of "</VerticalLayout>". The first closing tag after the group's start is
  // taken as its own, so message_page must hold no nested VerticalLayout.
  withoutMessages.erase(group, english.find("</VerticalLayout>", group) + 17 - group);

  const struct {
    const char* what;
    std::string file; // "-": none
    MessageKind kind;
    std::string describe;
    const char* yes;
    const char* no;
    const char* icon;
  } cases[] = {
      {"no ConfirmText", withoutConfirm, MessageKind::md5Mismatch,
       "{f 1}Failed to verify MD5, please install it again{/c}{/f}", "", "Cancel", kExclamation},
      {"no message_page", withoutMessages, MessageKind::md5Mismatch, "", "", "", kHelp},
      // The layout's own sample texts stay.
      {"no file", "-", MessageKind::md5Mismatch, "{f 1}Are you sure to cancel installation?{/c}{/f}", "Yes", "No",
       kHelp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so that a file removed or replaced in one does not carry over to
    // the next.
    auto files = shipped;
    files.erase("language/language_english.xml");
    if (c.file != "-") files["language/language_english.xml"] = c.file;
    zk::uitest::PackageOf package(files);
    host.setPackage(&package.package());
    const BoxView view = look(c.kind, 0);
    EXPECT_EQ(view.describe, c.describe);
    EXPECT_EQ(view.yes, c.yes);
    EXPECT_EQ(view.no, c.no);
    EXPECT_EQ(view.icon, c.icon);
    // Yes stays visible even with an empty text, so the box can still be answered.
    EXPECT_TRUE(view.yesVisible);
  }
}

// The results are 1 for Yes, 2 for No and 0 for the close button. Only Yes on installTimedOut and
// md5Mismatch also tells the owner to clear the download. Yes on cancelInstall is absent because
// it ends the process, which a later test covers.
TEST_F(MessageBoxTest, AnswersThatCloseTheBox) {
  const struct {
    MessageKind kind;
    const char* button;
    int result;
    bool clearsDownload;
  } cases[] = {
      {MessageKind::cancelInstall, "btn_no", 2, false},
      {MessageKind::cancelInstall, "closebtn", 0, false},
      {MessageKind::productRunning, "btn_yes", 1, false},
      {MessageKind::productRunning, "btn_no", 2, false},
      {MessageKind::productRunning, "closebtn", 0, false},
      {MessageKind::installFolderInvalid, "btn_yes", 1, false},
      {MessageKind::installFolderInvalid, "closebtn", 0, false},
      {MessageKind::installTimedOut, "btn_yes", 1, true},
      {MessageKind::installTimedOut, "closebtn", 0, false},
      {MessageKind::md5Mismatch, "btn_yes", 1, true},
      {MessageKind::md5Mismatch, "closebtn", 0, false},
      {MessageKind::diskSpaceLow, "btn_yes", 1, false},
      {MessageKind::diskSpaceLow, "closebtn", 0, false},
      {MessageKind::workFolderUnusable, "btn_yes", 1, false},
      {MessageKind::workFolderUnusable, "closebtn", 0, false},
      {MessageKind::setupFailed, "btn_yes", 1, false},
      {MessageKind::setupFailed, "closebtn", 0, false},
      {MessageKind::setupStillRunning, "btn_yes", 1, false},
      {MessageKind::setupStillRunning, "closebtn", 0, false},
      {static_cast<MessageKind>(5), "btn_yes", 1, false},
      {static_cast<MessageKind>(5), "closebtn", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " " + c.button);
    // The owner is shared by the cases; without this, a message from an earlier row would count
    // for the next.
    owner.messages.clear();
    EXPECT_EQ(answer(c.kind, c.button), c.result);
    EXPECT_TRUE(owner.hostWindow()->isEnabled());
    // Lets the loop deliver what the answer posted; the comparison after it then demands exactly
    // one message or none.
    host.runPending();
    EXPECT_EQ(owner.messages,
              c.clearsDownload ? std::vector<uint32_t>{zk::ui::WM_CLEAR_DOWNLOAD} : std::vector<uint32_t>{});
  }
  EXPECT_EQ(zk::ui::WM_CLEAR_DOWNLOAD, 1028u);
}

// The keyboard alone answers a box: Escape as No does (as the close button
// where No is hidden), Tab to a button and Enter or Space to press it; other
// keys answer nothing.
TEST_F(MessageBoxTest, KeysAnswerTheBox) {
  // The rows fix the focus order of productRunning: two Tabs reach Yes, a third reaches No, and
  // one step backwards from the start also lands on No. In the last row Enter comes with no button
  // focused, so the run ends unanswered with -1.
  const struct {
    MessageKind kind;
    std::vector<unsigned> keys;
    int result;
  } cases[] = {
      {MessageKind::cancelInstall, {GDK_KEY_Escape}, 2},
      {MessageKind::productRunning, {GDK_KEY_Escape}, 2},
      {MessageKind::installFolderInvalid, {GDK_KEY_Escape}, 0},
      {MessageKind::installTimedOut, {GDK_KEY_Escape}, 0},
      {MessageKind::setupFailed, {GDK_KEY_Escape}, 0},
      {MessageKind::productRunning, {GDK_KEY_Tab, GDK_KEY_Tab, GDK_KEY_Return}, 1},
      {MessageKind::productRunning, {GDK_KEY_Tab, GDK_KEY_Tab, GDK_KEY_Tab, GDK_KEY_space}, 2},
      {MessageKind::productRunning, {GDK_KEY_ISO_Left_Tab, GDK_KEY_Return}, 2},
      {MessageKind::cancelInstall, {GDK_KEY_x, GDK_KEY_Return}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " after " + std::to_string(c.keys.size()) + " keys");
    bool pressed = false;
    host.setModalDriver([&](WindowCore& core) {
      if (pressed) return;
      pressed = true;
      // Space is sent with its text, the other keys with an empty one. The key that answers is the
      // last in its row, so none is sent to a box that has already closed.
      for (unsigned key : c.keys) core.key(key, key == GDK_KEY_space ? " " : "");
    });
    EXPECT_EQ(MessageBoxWnd::show(host, &owner, c.kind, 0), c.result);
    EXPECT_TRUE(pressed);
    host.runPending();
    // No row presses Yes on a kind that clears the download, and Escape on installTimedOut counts
    // as closing, so the owner must hear nothing.
    EXPECT_TRUE(owner.messages.empty());
    owner.messages.clear();
  }
}

// The install flow raises its boxes from its own thread; the box runs on
// the main thread and the flow waits for the answer.
TEST_F(MessageBoxTest, ShownFromAnotherThreadRunsOnTheMainThreadAndWaits) {
  bool onMainThread = false;
  host.setModalDriver([&](WindowCore& core) {
    onMainThread = host.isMainThread();
    core.click("btn_yes");
  });
  // -2 is none of the results the tests here expect from show, so it can stand for "no answer
  // yet". It is atomic because the flow thread writes it while the main thread polls it.
  std::atomic<int> result{-2};
  std::thread flow([&] { result = MessageBoxWnd::show(host, &owner, MessageKind::md5Mismatch, 0); });
  // The main thread must run its loop here, before the join: the box is shown by that loop, and
  // joining first would leave both threads waiting for each other.
  EXPECT_TRUE(host.runUntil([&] { return result != -2; }));
  flow.join();
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(onMainThread);
  // The flow may have its result before the owner has been sent its message, so the queue is
  // emptied before the check.
  host.runPending();
  EXPECT_EQ(owner.messages, std::vector<uint32_t>{zk::ui::WM_CLEAR_DOWNLOAD});
}

// For these kinds the close button ends the process just as Yes does, except on cancelInstall,
// where only Yes does. EXPECT_EXIT runs the statement in a child process, so the test program
// itself goes on with the next row.
TEST_F(MessageBoxTest, AnswersThatEndTheProcessAtOnceWithExitCodeZero) {
  const struct {
    MessageKind kind;
    const char* button;
  } cases[] = {
      {MessageKind::cancelInstall, "btn_yes"},        {MessageKind::noDownloadAddress, "btn_yes"},
      {MessageKind::noDownloadAddress, "closebtn"},   {MessageKind::networkDisconnected, "btn_yes"},
      {MessageKind::networkDisconnected, "closebtn"}, {MessageKind::downloadInterrupted, "btn_yes"},
      {MessageKind::downloadInterrupted, "closebtn"}, {MessageKind::diskWriteFailed, "btn_yes"},
      {MessageKind::diskWriteFailed, "closebtn"},     {MessageKind::serverFileUnusable, "btn_yes"},
      {MessageKind::serverFileUnusable, "closebtn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " " + c.button);
    // A box that closed instead would return and the child would end with 3.
    EXPECT_EXIT(
        {
          answer(c.kind, c.button);
          std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST_F(MessageBoxTest, MinimisedOwnerIsRestoredBeforeTheBoxIsCentredOverIt) {
  owner.moveWindow(zk::kit::Rect::fromSize(100, 60, 600, 400));
  owner.hostWindow()->minimize();
  // Both start as true, so the checks for false also fail if the driver was not called at all.
  bool ownerMinimised = true;
  bool ownerEnabled = true;
  BoxView view;
  host.setModalDriver([&](WindowCore& core) {
    // Read while the box is open, since the owner is enabled again once show returns.
    ownerMinimised = owner.hostWindow()->isMinimized();
    ownerEnabled = owner.hostWindow()->isEnabled();
    view = viewOf(core);
    core.click("closebtn");
  });
  EXPECT_EQ(MessageBoxWnd::show(host, &owner, MessageKind::productRunning, 0), 0);
  EXPECT_FALSE(ownerMinimised);
  EXPECT_FALSE(ownerEnabled);
  EXPECT_TRUE(owner.hostWindow()->isEnabled());
  // 500 x 190 in the middle of the owner, not of the screen.
  EXPECT_EQ(view.bounds, zk::kit::Rect::fromSize(150, 165, 500, 190));
}

} // namespace
