// Records the installer's language in the installed product's uninstall
// entry, so that the product starts in the same language: the value
// "Inno Setup: Language" = the Inno Setup code of the language, or
// "NSIS:Language" = its NSIS id, under HKEY_LOCAL_MACHINE.
//
// The key follows the registry view the product's setup program used: when
// the key "SoftWare\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
// exists (on Linux only if something created it), the entry lies below the
// Wow6432Node view, otherwise below the plain one. The plain Uninstall key is
// part of every system that has a registry, so its absence from the store
// does not stop the write. Inno Setup entries are named "{name}_is1", NSIS
// entries by the name alone.
//
// Threads: any (the store serialises changes). Called by the install flow
// after the product's setup program finished successfully.
#pragma once

#include <string>
#include <string_view>

namespace zk::platform {
class RegistryStore;
}

namespace zk::language {

inline constexpr std::string_view kWowUninstallKey =
    "SoftWare\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The key of the product's uninstall entry.
std::string installedLanguageKey(bool wowView, bool isInnoSetup, std::string_view softwareName);

// 1 when the value was written; 0 for a language index outside 0..7 or a
// store that cannot be written. The failure is only reported, never raised.
int writeInstalledLanguage(int languageIndex, bool isInnoSetup, std::string_view softwareName,
                           platform::RegistryStore& store);

} // namespace zk::language
