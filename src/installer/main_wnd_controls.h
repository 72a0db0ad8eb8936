// The named controls of "InstallMainWnd.xml" that the main window uses,
// found once its layout is loaded. A control the layout lacks stays null.
//
// Threads: the main thread. Owns nothing: the controls belong to the
// window's layout.
#pragma once

#include <vector>

namespace zk::kit {
class Button;
class CheckBox;
class Combo;
class Control;
class Edit;
class Label;
class Option;
class Progress;
class TabLayout;
class Text;
class WindowImplBase;
} // namespace zk::kit

namespace zk::installer {

struct MainWndControls {
  // Finds every control in the window's layout.
  void bind(const kit::WindowImplBase& window);

  kit::Button* closeButton = nullptr;
  kit::Button* minButton = nullptr;
  kit::TabLayout* mainTabs = nullptr;
  kit::Edit* pathEdit = nullptr;
  kit::Progress* progress = nullptr;
  kit::Label* progressLabel = nullptr;
  kit::Label* spaceNeed = nullptr;
  kit::Label* spaceFree = nullptr;
  kit::Button* settingButton = nullptr;
  kit::Text* licenceLink = nullptr;
  kit::CheckBox* licenceCheck = nullptr;
  kit::TabLayout* panelTabs = nullptr;
  kit::TabLayout* pageTabs = nullptr;
  kit::Button* installButton = nullptr;
  kit::Text* licenceText = nullptr;
  kit::Control* licenceTextLayout = nullptr;
  kit::Combo* languageList = nullptr;
  kit::Control* imagePlay = nullptr;
  kit::Control* backgroundLayout = nullptr;
  // The slideshow's dots, "image_play_option1" onwards.
  std::vector<kit::Option*> slideOptions;
};

} // namespace zk::installer
