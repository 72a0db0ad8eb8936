#include "platform/registry_store.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_system.h"
#include "platform/registry_document.h"
#include "platform/settings.h"

namespace zk::platform {

namespace {

using registry::Key;
using registry::Value;
using Store = registry::Document;

// The store holds a handful of keys (an identity, a failure count, a
// language, a few pending renames): a few kilobytes. No store the installer
// writes comes near this, so a larger file is treated as damaged rather than
// read into memory whole.
constexpr std::size_t kStoreLimit = 1024 * 1024;

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// True when path is below key ("KEY\\...").
bool isBelow(std::string_view path, std::string_view key) {
  return path.size() > key.size() + 1 && path[key.size()] == '\\' && sameName(path.substr(0, key.size()), key);
}

// notFound: no file yet (an empty store). corrupt: not a valid store, or
// something else than a regular file of at most kStoreLimit bytes in its
// place (a link, a folder, a pipe, ...), which is never read through.
RegistryResult load(const std::string& path, Store& store) {
  store.clear();
  std::string text;
  switch (readSmallFile(path, kStoreLimit, text)) {
  case FileRead::ok: return registry::parse(text, store) ? RegistryResult::ok : RegistryResult::corrupt;
  case FileRead::missing: return RegistryResult::notFound;
  case FileRead::unusable: return RegistryResult::corrupt;
  case FileRead::failed: break;
  }
  return RegistryResult::failed;
}

template <typename StoreType> auto findKey(StoreType& store, std::string_view path) -> decltype(&store.front()) {
  for (auto& key : store) {
    if (sameName(key.path, path)) return &key;
  }
  return nullptr;
}

const Value* findValue(const Key& key, std::string_view name) {
  for (const Value& value : key.values) {
    if (sameName(value.name, name)) return &value;
  }
  return nullptr;
}

// Moves what is at path aside to path + ".corrupt" (replacing an earlier
// one), saying so on standard error, so that nothing is lost and a new file
// can take its place.
bool moveAside(const std::string& path, const char* what) {
  const std::string aside = path + ".corrupt";
  std::fprintf(stderr, "%s %s is not valid; kept as %s and replaced\n", what, path.c_str(), aside.c_str());
  return ::rename(path.c_str(), aside.c_str()) == 0;
}

// The lock file, opened without following a link. Something else than a
// regular file in its place (a link, a folder, a pipe) is moved aside and a
// new lock file made: no change ever locks such a thing, so none is in use.
UniqueFd openLockFile(const std::string& lockPath) {
  UniqueFd fd = openRegularFile(lockPath, O_RDWR | O_CREAT, 0644);
  if (fd.valid()) return fd;
  struct stat info {};
  if (::lstat(lockPath.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return UniqueFd();
  if (!moveAside(lockPath, "registry store lock")) return UniqueFd();
  return openRegularFile(lockPath, O_RDWR | O_CREAT, 0644);
}

// Holds the store's exclusive lock for one change; closing the lock file
// releases the flock.
class ChangeLock {
public:
  explicit ChangeLock(const std::string& storePath) : fd_(openLockFile(storePath + ".lock")) {
    if (!fd_.valid()) return;
    int result = 0;
    while ((result = ::flock(fd_.get(), LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (result != 0) fd_.reset();
  }
  bool held() const { return fd_.valid(); }

private:
  UniqueFd fd_;
};

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Runs change on the store under the lock and writes the result back when
// change answers ok. A store that would grow beyond kStoreLimit is not
// written (failed): the next read would refuse it.
template <typename Change> RegistryResult modify(const std::string& path, Change change) {
  if (!createFolders(folderOf(path))) return RegistryResult::failed;
  const ChangeLock lock(path);
  if (!lock.held()) return RegistryResult::failed;
  Store store;
  const RegistryResult loaded = load(path, store);
  if (loaded == RegistryResult::failed) return RegistryResult::failed;
  if (loaded == RegistryResult::corrupt) {
    if (!moveAside(path, "registry store")) return RegistryResult::failed;
    store.clear();
  }
  const RegistryResult result = change(store);
  if (result != RegistryResult::ok) return result;
  const std::string text = registry::render(store);
  if (text.size() > kStoreLimit) return RegistryResult::failed;
  return writeFileAtomically(path, text) ? RegistryResult::ok : RegistryResult::failed;
}

Value& valueToWrite(Store& store, std::string_view keyPath, std::string_view name) {
  Key* key = findKey(store, keyPath);
  if (key == nullptr) {
    store.push_back(Key{std::string(keyPath), {}});
    key = &store.back();
  }
  for (Value& value : key->values) {
    if (sameName(value.name, name)) return value;
  }
  key->values.push_back(Value{std::string(name), false, {}, {}});
  return key->values.back();
}

} // namespace

RegistryStore RegistryStore::localMachine() { return RegistryStore(setting("ZK_REGISTRY_DIR") + "/local_machine.xml"); }

RegistryStore::RegistryStore(std::string filePath) : filePath_(std::move(filePath)) {}

namespace {

// Loads the store and finds one value of the wanted kind; ok with entry set,
// or the reason there is none.
RegistryResult readEntry(const std::string& filePath, std::string_view key, std::string_view name, bool multi,
                         Value& entry) {
  Store store;
  const RegistryResult loaded = load(filePath, store);
  if (loaded != RegistryResult::ok) return loaded;
  const Key* found = findKey(store, key);
  const Value* value = found != nullptr ? findValue(*found, name) : nullptr;
  if (value == nullptr) return RegistryResult::notFound;
  if (value->multi != multi) return RegistryResult::wrongType;
  entry = *value;
  return RegistryResult::ok;
}

} // namespace

RegistryResult RegistryStore::readValue(std::string_view key, std::string_view name, std::string& value) const {
  Value entry;
  const RegistryResult result = readEntry(filePath_, key, name, false, entry);
  if (result == RegistryResult::ok) value = entry.text;
  return result;
}

RegistryResult RegistryStore::readMultiString(std::string_view key, std::string_view name,
                                              std::vector<std::string>& values) const {
  Value entry;
  const RegistryResult result = readEntry(filePath_, key, name, true, entry);
  if (result == RegistryResult::ok) values = entry.items;
  return result;
}

bool RegistryStore::keyExists(std::string_view key) const {
  Store store;
  return load(filePath_, store) == RegistryResult::ok && findKey(store, key) != nullptr;
}

RegistryResult RegistryStore::writeValue(std::string_view key, std::string_view name, std::string_view value) {
  return modify(filePath_, [&](Store& store) {
    Value& entry = valueToWrite(store, key, name);
    entry.multi = false;
    entry.items.clear();
    entry.text = value;
    return RegistryResult::ok;
  });
}

RegistryResult RegistryStore::writeMultiString(std::string_view key, std::string_view name,
                                               const std::vector<std::string>& values) {
  return modify(filePath_, [&](Store& store) {
    Value& entry = valueToWrite(store, key, name);
    entry.multi = true;
    entry.text.clear();
    entry.items = values;
    return RegistryResult::ok;
  });
}

RegistryResult RegistryStore::deleteValue(std::string_view key, std::string_view name) {
  return modify(filePath_, [&](Store& store) {
    Key* found = findKey(store, key);
    if (found == nullptr) return RegistryResult::notFound;
    for (auto it = found->values.begin(); it != found->values.end(); ++it) {
      if (sameName(it->name, name)) {
        found->values.erase(it);
        return RegistryResult::ok;
      }
    }
    return RegistryResult::notFound;
  });
}

RegistryResult RegistryStore::deleteKey(std::string_view key) {
  return modify(filePath_, [&](Store& store) {
    const auto before = store.size();
    std::erase_if(store, [&](const Key& entry) { return sameName(entry.path, key) || isBelow(entry.path, key); });
    return store.size() == before ? RegistryResult::notFound : RegistryResult::ok;
  });
}

} // namespace zk::platform
