/*
 * Writes the chosen language into a product's uninstall entry in the registry store, with key
 * name, value name and value all depending on whether the product uses Inno Setup or NSIS.
 */
#include "language/installed_language.h"

#include "language/language_table.h"
#include "platform/registry_store.h"

namespace zk::language {

// For an Inno Setup product "Demo" in the plain view the key ends in "Uninstall\\{Demo}_is1"; for
// NSIS it ends in "Uninstall\\Demo".
std::string installedLanguageKey(bool wowView, bool isInnoSetup, std::string_view softwareName) {
  std::string key = wowView ? "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                            : "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
  if (isInnoSetup) {
    key += "{";
    key += softwareName;
    key += "}_is1";
  } else {
    key += softwareName;
  }
  return key;
}

int writeInstalledLanguage(int languageIndex, bool isInnoSetup, std::string_view softwareName,
                           platform::RegistryStore& store) {
  const LanguageEntry* language = languageEntry(languageIndex);
  // Leaves before the store is touched, so a bad index writes nothing.
  if (language == nullptr) return 0;
  const bool wowView = store.keyExists(kWowUninstallKey);
  const std::string key = installedLanguageKey(wowView, isInnoSetup, softwareName);
  // German, for example, is stored as "de" for Inno Setup and as "1031" for NSIS.
  const platform::RegistryResult result = isInnoSetup
                                              ? store.writeValue(key, "Inno Setup: Language", language->innoCode)
                                              : store.writeValue(key, "NSIS:Language", language->nsisId);
  return result == platform::RegistryResult::ok ? 1 : 0;
}

} // namespace zk::language
