/*
 * Switches an open window to another language by copying texts into its controls, matched by name.
 * An index into one table of languages ties the functions together: languageIndex turns a code
 * into it, and applyLanguage uses it to pick the language's file and licence. The licence text is
 * copied from a control of the window itself, while the other texts come from a layout built from
 * the language file just for reading.
 */
#include "zk_kitview_texts.h"

#include "kit/container.h"
#include "kit/control.h"
#include "kit/layout_builder.h"
#include "kit/skin_package.h"
#include "kit/window_core.h"

namespace zk::kitview {

namespace {

struct Language {
  const char* code;
  const char* file;
  const char* licence;
  int licenceHeight;
};

// The row number is the language index, and zk-kitview also passes the item number of
// "language_combox" as this index, so the order matters. The functions below compare with a
// literal 8, which has to change along with the number of rows.
constexpr Language kLanguages[] = {
    {"en", "language\\language_english.xml", "license_english", 1095},
    {"ja", "language\\language_japanese.xml", "license_japanese", 1095},
    {"zh", "language\\language_chinese.xml", "license_chinese", 1590},
    {"es", "language\\language_spanish.xml", "license_spanish", 1165},
    {"de", "language\\language_german.xml", "license_german", 1210},
    {"fr", "language\\language_french.xml", "license_french", 1135},
    {"ru", "language\\language_russian.xml", "license_russian", 1150},
    {"pt", "language\\language_portuguese.xml", "license_portuguese", 1070},
};

// A missing group or label gives an empty string, which blanks the control it is meant for.
std::string textOf(kit::Control* group, std::string_view name) {
  kit::Control* label = group ? group->findByName(name) : nullptr;
  return label ? label->text() : std::string();
}

} // namespace

int languageIndex(std::string_view code) {
  for (int i = 0; i < 8; ++i) {
    if (code == kLanguages[i].code) return i;
  }
  return -1;
}

std::string_view languageCode(int index) { return index >= 0 && index < 8 ? kLanguages[index].code : ""; }

bool applyLanguage(const kit::SkinPackage& package, kit::WindowCore& window, int index) {
  if (index < 0 || index >= 8) return false;
  const Language& language = kLanguages[index];
  // This runs before the language file is built, so the licence can change even when the function
  // then returns false.
  if (kit::Control* holder = window.findControl(language.licence)) {
    if (kit::Control* text = window.findControl("license_text")) text->setText(holder->text());
    if (kit::Control* layout = window.findControl("license_text_layout"))
      layout->setFixedHeight(language.licenceHeight);
  }
  kit::BuiltLayout texts;
  if (kit::LayoutBuilder(package).build(language.file, texts) != kit::BuildResult::ok) return false;
  kit::Control* install = texts.root->findByName("install_page");
  kit::Control* message = texts.root->findByName("message_page");
  kit::Control* connecting = texts.root->findByName("connecting_page");
  // The labels of these groups name the controls they fill.
  for (kit::Control* page : {install, connecting}) {
    // The isContainer test is what makes the static_cast below valid.
    if (page == nullptr || !page->isContainer()) continue;
    auto* group = static_cast<kit::Container*>(page);
    // With two labels of one name, say at 0 and 3, the text of 0 is set last and stays.
    for (int i = group->count() - 1; i >= 0; --i) {
      kit::Control* label = group->childAt(i);
      if (kit::Control* target = window.findControl(label->name())) target->setText(label->text());
    }
  }
  if (message && window.findControl("msg_describe")) {
    // The message box as it asks before cancelling an installation.
    const std::pair<const char*, const char*> slots[] = {{"msg_describe", "CancelDesText"},
                                                         {"msg_question", "CancelQueText"},
                                                         {"btn_yes", "YesText"},
                                                         {"btn_no", "NoText"}};
    for (const auto& [control, key] : slots) {
      if (kit::Control* target = window.findControl(control)) target->setText(textOf(message, key));
    }
  }
  // True means that a group was found, even if no control of this window took a text.
  return install || message || connecting;
}

} // namespace zk::kitview
