// The texts of a language, applied to a window of zk-kitview the way the
// installer's windows apply them: the "install_page" and "connecting_page"
// labels of the language file set the texts of the controls of the same
// name (last to first), the licence holder's text goes to "license_text",
// and a message box gets the texts of the close question.
#pragma once

#include <string>
#include <string_view>

namespace zk::kit {
class SkinPackage;
class WindowCore;
} // namespace zk::kit

namespace zk::kitview {

// "en", "ja", "zh", "es", "de", "fr", "ru", "pt" -> 0..7; -1 for others.
int languageIndex(std::string_view code);
std::string_view languageCode(int index);

// False when the language file is missing or has no text groups.
bool applyLanguage(const kit::SkinPackage& package, kit::WindowCore& window, int index);

} // namespace zk::kitview
