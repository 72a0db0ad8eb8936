#include "installer/setting_panel.h"

#include <gtest/gtest.h>

namespace {

using zk::installer::SettingPanel;

// Plays clicks against a panel and keeps the state the window would have.
struct PanelModel {
  SettingPanel panel;
  int tab = SettingPanel::kSettingsTab; // the layout starts on the settings tab
  int height = 360;
  int events = 0;

  void apply(const SettingPanel::Action& a) {
    if (a.selectTab >= 0) tab = a.selectTab;
    if (a.show >= 0) height = a.show ? 560 : 360;
    if (a.selectTabAfter >= 0) tab = a.selectTabAfter;
    events += a.postSettingEvent ? 1 : 0;
  }
  void settings() { apply(panel.settingsClicked(tab)); }
  void licence() { apply(panel.licenceLinkClicked(tab)); }
};

TEST(SettingPanel, SequencesOfClicks) {
  const struct {
    const char* clicks; // s: settings button, l: licence link
    int height;
    int tab;
    int events;
  } cases[] = {
      {"s", 560, SettingPanel::kSettingsTab, 1},
      {"ss", 360, SettingPanel::kSettingsTab, 1},
      {"sl", 560, SettingPanel::kLicenceTab, 1},
      {"sll", 360, SettingPanel::kLicenceTab, 1},
      {"l", 560, SettingPanel::kLicenceTab, 0},
      {"ll", 360, SettingPanel::kLicenceTab, 0},
      {"ls", 560, SettingPanel::kSettingsTab, 1},
      {"lss", 360, SettingPanel::kSettingsTab, 1},
      // Settings opened, licence shown over it, settings again: back to settings.
      {"sls", 560, SettingPanel::kSettingsTab, 2},
      {"slss", 360, SettingPanel::kSettingsTab, 2},
  };
  for (const auto& c : cases) {
    PanelModel model;
    for (const char* k = c.clicks; *k != '\0'; ++k) *k == 's' ? model.settings() : model.licence();
    EXPECT_EQ(model.height, c.height) << c.clicks;
    EXPECT_EQ(model.tab, c.tab) << c.clicks;
    EXPECT_EQ(model.events, c.events) << c.clicks;
  }
}

} // namespace
