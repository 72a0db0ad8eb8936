#include "installer/main_wnd_controls.h"

#include <string>

#include "kit/button.h"
#include "kit/combo.h"
#include "kit/edit.h"
#include "kit/label.h"
#include "kit/option.h"
#include "kit/progress.h"
#include "kit/tab_layout.h"
#include "kit/window_impl_base.h"

namespace zk::installer {

// Has to run before the pointers are used; InitWindow does so ahead of loading the configuration.
// The window's code tests pointers for null before using them, since a lookup may find nothing.
void MainWndControls::bind(const kit::WindowImplBase& window) {
  closeButton = window.findControl<kit::Button>("closebtn");
  minButton = window.findControl<kit::Button>("minbtn");
  mainTabs = window.findControl<kit::TabLayout>("main_tablayout");
  pathEdit = window.findControl<kit::Edit>("install_file_path_edit");
  progress = window.findControl<kit::Progress>("install_progress");
  progressLabel = window.findControl<kit::Label>("install_label");
  spaceNeed = window.findControl<kit::Label>("space_need");
  spaceFree = window.findControl<kit::Label>("space_free");
  settingButton = window.findControl<kit::Button>("install_setting");
  licenceLink = window.findControl<kit::Text>("license_link");
  licenceCheck = window.findControl<kit::CheckBox>("license_checkbox");
  panelTabs = window.findControl<kit::TabLayout>("set_layout");
  pageTabs = window.findControl<kit::TabLayout>("page_layout");
  installButton = window.findControl<kit::Button>("install_btn");
  licenceText = window.findControl<kit::Text>("license_text");
  licenceTextLayout = window.findControl("license_text_layout");
  // "language_combox" and "backgroudlayout" are the skin's own control names; keep them.
  languageList = window.findControl<kit::Combo>("language_combox");
  imagePlay = window.findControl("image_play");
  backgroundLayout = window.findControl("backgroudlayout");
  // Emptied first so that binding again does not list the same options twice.
  slideOptions.clear();
  // Counts from 1 and stops at the first number not found, so the names must have no gap: with
  // options 1, 2 and 4 the list holds two entries and 4 is not reached.
  for (int i = 1;; ++i) {
    auto* option = window.findControl<kit::Option>("image_play_option" + std::to_string(i));
    if (option == nullptr) break;
    slideOptions.push_back(option);
  }
}

} // namespace zk::installer
