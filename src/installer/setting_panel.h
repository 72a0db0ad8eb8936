// The panel below the fold of the main window and how its two openers work.
// The settings button opens the settings tab, the licence link the licence
// tab; each opens its own tab from any state and closes the panel when its
// own tab is showing. Each opener keeps its own flag of whether it opened
// the panel, so the rules below are those of the two flags.
//
// The class decides; the window carries the decision out (select the tab,
// resize, post the event), which keeps the rules testable without a window.
#pragma once

namespace zk::installer {

class SettingPanel {
public:
  static constexpr int kLicenceTab = 0;
  static constexpr int kSettingsTab = 1;

  struct Action {
    int selectTab = -1; // the panel's tab to select first, -1: none
    int show = -1;      // 1: open the panel (560 high), 0: close it (360), -1: leave it
    bool postSettingEvent = false;
    int selectTabAfter = -1; // a tab to select after the resize
  };

  // "click" on the settings button; currentTab is the panel's selected tab.
  Action settingsClicked(int currentTab);
  // "link" on the licence sentence.
  Action licenceLinkClicked(int currentTab);
  // "link" inside the settings button's text (a language file may put one
  // there): like the licence link, for the settings tab, without an event.
  Action settingsLinkClicked(int currentTab);

private:
  Action openOrClose(bool& flag, int tab, int currentTab);

  bool settingsFlag_ = false;
  bool licenceFlag_ = false;
};

} // namespace zk::installer
