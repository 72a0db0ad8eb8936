// The main window's language: detection at start, the user's choice in the
// list, the texts of every control from the language's file, and the
// installed product's language record.
#include <easylogging++.h>

#include "installer/configure.h"
#include "installer/install_paths.h"
#include "installer/install_ui_mainwnd.h"
#include "installer/work_folder.h"
#include "kit/button.h"
#include "kit/combo.h"
#include "kit/label.h"
#include "language/installed_language.h"
#include "language/language_file.h"
#include "language/language_table.h"
#include "language/language_texts.h"
#include "language/ui_language.h"
#include "platform/registry_store.h"
#include "report/event_vocabulary.h"
#include "ui/main_window_messages.h"

namespace zk::installer {

void InstallUIMainWnd::DetectLanguage() {
  const language::Country country = language::countryOf(language::userDefaultUILanguage());
  int index = country.languageIndex;
  if (controls_.languageList == nullptr || controls_.languageList->count() < index + 1) index = 0;
  languageIndex_ = index;
  postEvent(report::events::kInfo00, report::events::kCountry, country.label);
  // Selecting another item raises "itemselect", which loads the texts once.
  if (controls_.languageList != nullptr) controls_.languageList->selectItem(index);
  LoadLanguageTexts();
  ShowSettingPanel(false);
}

// The position in the list is used as the language index as it stands, so the list's items must
// keep the order of the language table.
void InstallUIMainWnd::OnLanguageSelect(kit::Notification& notification) {
  // "language_combox" is the skin's own name of the list; keep it.
  if (notification.senderName != "language_combox" || controls_.languageList == nullptr) return;
  languageIndex_ = controls_.languageList->currentSelection();
  LoadLanguageTexts();
}

void InstallUIMainWnd::LoadLanguageTexts() {
  const language::LanguageEntry* entry = language::languageEntry(languageIndex_);
  if (entry == nullptr) return;

  if (const kit::Control* holder = findControl(entry->licenceHolder)) {
    setText(controls_.licenceText, holder->text());
    postEvent(report::events::kInfo00, report::events::kLanguageSetting, std::string(entry->settingLabel));
    if (controls_.licenceTextLayout != nullptr) controls_.licenceTextLayout->setFixedHeight(entry->licenceHeight);
  }

  language::LanguageFile file;
  // A language without its own failure text shows the English one.
  installFailedText_ = kInstallFailedText;
  if (host().package() != nullptr &&
      language::readLanguageFile(*host().package(), languageIndex_, file) == language::LanguageFileResult::ok &&
      file.installPage) {
    const language::InstallPageTexts texts = language::installPageTexts(*file.installPage);
    if (texts.installFailedText && !texts.installFailedText->empty()) installFailedText_ = *texts.installFailedText;
    if (texts.progressTemplate) progressTemplate_ = *texts.progressTemplate;
    if (texts.spaceNeedTemplate) spaceNeedTemplate_ = *texts.spaceNeedTemplate;
    if (texts.spaceFreeTemplate) spaceFreeTemplate_ = *texts.spaceFreeTemplate;
    language::applyTo(texts, core());
  } else {
    LOG(INFO) << " [Error]: language file " << language::languageFilePath(languageIndex_) << " not usable";
  }

  // The two links come back once the window has laid the new texts out.
  if (controls_.licenceLink != nullptr) controls_.licenceLink->setVisible(false);
  if (controls_.settingButton != nullptr) controls_.settingButton->setVisible(false);
  setText(controls_.spaceFree, formatWithDouble(spaceFreeTemplate_, static_cast<double>(freeSpaceGb_)));
  setText(controls_.spaceNeed, formatWithText(spaceNeedTemplate_, labelText("ProductSize")));
  postMessage(ui::WM_SHOW_SETTING_LINKS);
}

// Works on the caller's thread and reads the language from the atomic index. loadConfiguration
// makes the configuration and the work folder together, so only the first is tested; without it
// nothing is written and 0 comes back.
int InstallUIMainWnd::WriteInstalledLanguage() {
  if (configuration_ == nullptr) return 0;
  platform::RegistryStore store = platform::RegistryStore::localMachine();
  return language::writeInstalledLanguage(languageIndex_, workFolder_->isInnoSetup(), configuration_->softwareName(),
                                          store);
}

} // namespace zk::installer
