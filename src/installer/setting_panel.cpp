/*
 * Turns a click and the currently selected tab into an Action and updates the flag behind that
 * click at once, so the caller has to carry every Action out.
 */
#include "installer/setting_panel.h"

namespace zk::installer {

SettingPanel::Action SettingPanel::settingsClicked(int currentTab) {
  Action action;
  if (!settingsFlag_) {
    action.postSettingEvent = true;
    action.selectTab = kSettingsTab;
    action.show = 1;
    settingsFlag_ = true;
  } else if (currentTab == kSettingsTab) {
    action.show = 0;
    settingsFlag_ = false;
  } else {
    action.postSettingEvent = true;
    action.show = 1;
    // The flag stays set here, so the next click, with tab 1 now showing, closes the panel.
    action.selectTabAfter = kSettingsTab;
  }
  return action;
}

SettingPanel::Action SettingPanel::openOrClose(bool& flag, int tab, int currentTab) {
  Action action;
  // A clear flag opens the panel even when tab is already selected: tab 0 with currentTab 0 gives
  // selectTab 0 and show 1.
  if (!flag) {
    action.selectTab = tab;
    action.show = 1;
    flag = true;
  } else if (currentTab != tab) {
    action.selectTab = tab;
    action.show = 1;
  } else {
    action.show = 0;
    flag = false;
  }
  return action;
}

SettingPanel::Action SettingPanel::licenceLinkClicked(int currentTab) {
  return openOrClose(licenceFlag_, kLicenceTab, currentTab);
}

SettingPanel::Action SettingPanel::settingsLinkClicked(int currentTab) {
  // The settings tab, but the licence link's flag.
  return openOrClose(licenceFlag_, kSettingsTab, currentTab);
}

} // namespace zk::installer
