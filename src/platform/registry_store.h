// The registry: keys holding named string values and multi-string lists,
// kept in one XML file per store.
//
// Key paths are written as on Windows ("SOFTWARE\\GuidGuid13": components
// joined by one backslash); key paths and value names compare without regard
// to ASCII case, as the Windows registry does. Values keep their bytes
// exactly (control characters included).
//
// Every change reads the file, changes it and writes it back whole to a
// temporary file that is renamed over the old one, all under an exclusive
// flock on a lock file beside it ("<file>.lock"). Changes from several
// threads or processes therefore never lose one another, and a reader (which
// takes no lock) always sees a whole file, old or new.
//
// A store file that is not a valid store is reported: reads answer
// RegistryResult::corrupt and treat it as empty; the next change moves it
// aside to "<file>.corrupt" (one line on standard error says so) and starts
// a new store. The same holds for anything but a regular file of at most
// 1 MiB in the store's place (a symbolic link, a folder, a pipe): it is
// never read through, so it can neither hang a read nor fill the memory.
// Something else than a regular file in the lock file's place is moved
// aside to "<file>.lock.corrupt" by the next change in the same way; the
// lock is never opened through a link.
//
// Threads and processes: any number may use stores of the same file at once.
// An object holds only the file's path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zk::platform {

enum class RegistryResult {
  ok,
  notFound,  // no such key or value (for reads and deletions)
  wrongType, // the value exists but is of the other kind (string / list)
  corrupt,   // the store file is not a valid store (reads only)
  failed,    // the store file or its folder could not be read or written
};

class RegistryStore {
public:
  // The store that stands for HKEY_LOCAL_MACHINE: "local_machine.xml" in the
  // folder of the setting ZK_REGISTRY_DIR, read when this is called.
  static RegistryStore localMachine();

  explicit RegistryStore(std::string filePath);

  const std::string& filePath() const { return filePath_; }

  RegistryResult readValue(std::string_view key, std::string_view name, std::string& value) const;
  RegistryResult readMultiString(std::string_view key, std::string_view name, std::vector<std::string>& values) const;
  // True when the key exists (it may hold no values).
  bool keyExists(std::string_view key) const;

  // Create the key when missing; replace a value of the same name whatever
  // its kind. The folder of the file is created when missing.
  RegistryResult writeValue(std::string_view key, std::string_view name, std::string_view value);
  RegistryResult writeMultiString(std::string_view key, std::string_view name, const std::vector<std::string>& values);
  // notFound when there was no such value or key (nothing is written then).
  RegistryResult deleteValue(std::string_view key, std::string_view name);
  // Deletes the key with its values and every key below it.
  RegistryResult deleteKey(std::string_view key);

private:
  std::string filePath_;
};

} // namespace zk::platform
