// What the "install_page" group of a language file does to the main window:
// each label sets the text of the window's control of the same name (labels
// that name no control are skipped), in order from the last label of the
// file to the first, so that of two labels with one name the first wins.
// Three labels are also kept as the window's printf-style templates:
// "install_label" (progress, one double), "space_need" (one text) and
// "space_free" (one double). "install_failed" names no control: it is the
// finish page's text after a failed installation. "install_closebtn" and
// "install_minimize" name the image buttons "closebtn" and "minbtn" (their
// tooltips, which screen readers read as their names).
//
// Threads: InstallPageTexts is plain data (any thread); applyTo on the main
// thread, as it changes controls.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "language/language_file.h"

namespace zk::kit {
class WindowCore;
}

namespace zk::language {

struct InstallPageTexts {
  // (control name, text) in the order they are applied: last label first.
  std::vector<LanguageLabel> applications;
  // nullopt when the group has no such label: the template stays as it was.
  std::optional<std::string> progressTemplate;   // "install_label"
  std::optional<std::string> spaceNeedTemplate;  // "space_need"
  std::optional<std::string> spaceFreeTemplate;  // "space_free"
  std::optional<std::string> installFailedText;  // "install_failed"
  std::optional<std::string> closeButtonName;    // "install_closebtn"
  std::optional<std::string> minimizeButtonName; // "install_minimize"
};

InstallPageTexts installPageTexts(const std::vector<LanguageLabel>& installPage);

// Sets the texts of the window's controls in the order of applications;
// answers how many controls were found.
int applyTo(const InstallPageTexts& texts, kit::WindowCore& window);

// Names the window's "closebtn" and "minbtn" (part of applyTo; the message
// box takes only these).
void applyButtonNames(const InstallPageTexts& texts, kit::WindowCore& window);

} // namespace zk::language
