// The main window's language: detection at start, the user's choice in the
// list, the texts of every control from the language's file, and the
// installed product's language record.
#include <easylogging++.h>

#include "Common/install_ui_mainwnd.h"
#include "Common/installed_language.h"
#include "Common/install_paths.h"
#include "Common/language_file.h"
#include "Common/language_table.h"
#include "Common/language_texts.h"
#include "Common/main_window_messages.h"
#include "Common/ui_language.h"
#include "Common/work_folder.h"
#include "configure.h"
#include "kit/button.h"
#include "kit/combo.h"
#include "kit/label.h"
#include "platform/registry_store.h"

namespace zk::installer {

void InstallUIMainWnd::DetectLanguage() {
  const Country country = countryOf(userDefaultUILanguage());
  int index = country.languageIndex;
  if (languageList_ == nullptr || languageList_->count() < index + 1) index = 0;
  languageIndex_ = index;
  postEvent("DownloaderInfo00", "Country", country.label);
  // Selecting another item raises "itemselect", which loads the texts once.
  if (languageList_ != nullptr) languageList_->selectItem(index);
  LoadLanguageTexts();
  ShowSettingPanel(false);
}

void InstallUIMainWnd::OnLanguageSelect(kit::Notification& notification) {
  if (notification.senderName != "language_combox" || languageList_ == nullptr) return;
  languageIndex_ = languageList_->currentSelection();
  LoadLanguageTexts();
}

void InstallUIMainWnd::LoadLanguageTexts() {
  const LanguageEntry* language = languageEntry(languageIndex_);
  if (language == nullptr) return;

  if (const kit::Control* holder = findControl(language->licenceHolder)) {
    setText(licenceText_, holder->text());
    postEvent("DownloaderInfo00", "LanguageSetting", std::string(language->settingLabel));
    if (licenceTextLayout_ != nullptr) licenceTextLayout_->setFixedHeight(language->licenceHeight);
  }

  LanguageFile file;
  // A language without its own failure text shows the English one.
  installFailedText_ = kInstallFailedText;
  if (host().package() != nullptr && readLanguageFile(*host().package(), languageIndex_, file) ==
                                         LanguageFileResult::ok && file.installPage) {
    const InstallPageTexts texts = installPageTexts(*file.installPage);
    if (texts.installFailedText && !texts.installFailedText->empty()) installFailedText_ = *texts.installFailedText;
    if (texts.progressTemplate) progressTemplate_ = *texts.progressTemplate;
    if (texts.spaceNeedTemplate) spaceNeedTemplate_ = *texts.spaceNeedTemplate;
    if (texts.spaceFreeTemplate) spaceFreeTemplate_ = *texts.spaceFreeTemplate;
    applyTo(texts, core());
  } else {
    LOG(INFO) << " [Error]: language file " << languageFilePath(languageIndex_) << " not usable";
  }

  // The two links come back once the window has laid the new texts out.
  if (licenceLink_ != nullptr) licenceLink_->setVisible(false);
  if (settingButton_ != nullptr) settingButton_->setVisible(false);
  setText(spaceFree_, formatWithDouble(spaceFreeTemplate_, static_cast<double>(freeSpaceGb_)));
  setText(spaceNeed_, formatWithText(spaceNeedTemplate_, labelText("ProductSize")));
  postMessage(WM_SHOW_SETTING_LINKS);
}

int InstallUIMainWnd::WriteInstalledLanguage() {
  if (configuration_ == nullptr) return 0;
  platform::RegistryStore store = platform::RegistryStore::localMachine();
  return writeInstalledLanguage(languageIndex_, workFolder_->isInnoSetup(), configuration_->softwareName(), store);
}

} // namespace zk::installer
