/*
 * Sorts a language file's labels into an ordered list of control texts and the few texts kept on
 * their own, then puts them on a window. installPageTexts touches no window; applyTo walks its
 * list and ends with applyButtonNames, which can also be called alone.
 */
#include "language/language_texts.h"

#include "kit/control.h"
#include "kit/window_core.h"

namespace zk::language {

InstallPageTexts installPageTexts(const std::vector<LanguageLabel>& installPage) {
  InstallPageTexts texts;
  // Labels A1, B, A2 in the file become A2, B, A1, so a control named A is set to A2 first and
  // keeps A1.
  texts.applications.assign(installPage.rbegin(), installPage.rend());
  // Taken in application order, so the label applied last (the first of
  // the file) is the template, as it is the control's text.
  for (const LanguageLabel& label : texts.applications) {
    if (label.name == "install_label") {
      texts.progressTemplate = label.text;
    } else if (label.name == "space_need") {
      texts.spaceNeedTemplate = label.text;
    } else if (label.name == "space_free") {
      texts.spaceFreeTemplate = label.text;
    } else if (label.name == "install_failed") {
      texts.installFailedText = label.text;
    } else if (label.name == "install_closebtn") {
      texts.closeButtonName = label.text;
    } else if (label.name == "install_minimize") {
      texts.minimizeButtonName = label.text;
    }
  }
  return texts;
}

int applyTo(const InstallPageTexts& texts, kit::WindowCore& window) {
  int applied = 0;
  for (const LanguageLabel& label : texts.applications) {
    if (kit::Control* control = window.findControl(label.name)) {
      control->setText(label.text);
      ++applied;
    }
  }
  // The tooltips are not counted in the answer.
  applyButtonNames(texts, window);
  return applied;
}

void applyButtonNames(const InstallPageTexts& texts, kit::WindowCore& window) {
  const struct {
    const char* control;
    const std::optional<std::string>& name;
  } buttons[] = {{"closebtn", texts.closeButtonName}, {"minbtn", texts.minimizeButtonName}};
  for (const auto& button : buttons) {
    kit::Control* control = window.findControl(button.control);
    // A label that is missing or empty leaves the button's tooltip as it is.
    if (control != nullptr && button.name && !button.name->empty()) control->setTooltip(*button.name);
  }
}

} // namespace zk::language
