#include "platform/registry_store.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <tinyxml2.h>
#include <unistd.h>

#include "platform/file_system.h"
#include "platform/settings.h"

namespace zk::platform {

namespace {

struct Value {
  std::string name;
  bool multi = false;
  std::string text;               // when !multi
  std::vector<std::string> items; // when multi
};

struct Key {
  std::string path;
  std::vector<Value> values;
};

using Store = std::vector<Key>;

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

// XML cannot carry most control characters, and a parser folds CR LF into LF:
// such bytes (and "%" itself) are stored as "%XX".
std::string encode(std::string_view text) {
  static const char* const hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '%') {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool decode(const char* text, std::string& out) {
  out.clear();
  if (text == nullptr) return true;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    const int high = hexDigit(p[1]);
    const int low = high < 0 ? -1 : hexDigit(p[2]);
    if (low < 0) return false;
    out += static_cast<char>(high * 16 + low);
    p += 2;
  }
  return true;
}

bool readFileText(const std::string& path, std::string& text, bool& missing) {
  missing = false;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    missing = errno == ENOENT;
    return false;
  }
  text.clear();
  char buffer[8192];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    text.append(buffer, n);
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

bool parseValue(const tinyxml2::XMLElement* element, Value& value) {
  const char* type = element->Attribute("type");
  if (type == nullptr || !decode(element->Attribute("name"), value.name) || element->Attribute("name") == nullptr) {
    return false;
  }
  const std::string_view kind = type;
  if (kind == "sz") {
    if (element->FirstChildElement() != nullptr) return false;
    return decode(element->GetText(), value.text);
  }
  if (kind != "multi_sz") return false;
  value.multi = true;
  for (const auto* item = element->FirstChildElement(); item != nullptr; item = item->NextSiblingElement()) {
    if (std::string_view(item->Name()) != "string") return false;
    std::string text;
    if (!decode(item->GetText(), text)) return false;
    value.items.push_back(std::move(text));
  }
  return true;
}

// notFound: no file yet (an empty store).
RegistryResult load(const std::string& path, Store& store) {
  store.clear();
  std::string text;
  bool missing = false;
  if (!readFileText(path, text, missing)) return missing ? RegistryResult::notFound : RegistryResult::failed;
  tinyxml2::XMLDocument document;
  if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return RegistryResult::corrupt;
  const auto* root = document.RootElement();
  if (root == nullptr || std::string_view(root->Name()) != "registry") return RegistryResult::corrupt;
  for (const auto* keyElement = root->FirstChildElement(); keyElement != nullptr;
       keyElement = keyElement->NextSiblingElement()) {
    Key key;
    if (std::string_view(keyElement->Name()) != "key" || keyElement->Attribute("path") == nullptr ||
        !decode(keyElement->Attribute("path"), key.path)) {
      return RegistryResult::corrupt;
    }
    for (const auto* valueElement = keyElement->FirstChildElement(); valueElement != nullptr;
         valueElement = valueElement->NextSiblingElement()) {
      Value value;
      if (std::string_view(valueElement->Name()) != "value" || !parseValue(valueElement, value)) {
        return RegistryResult::corrupt;
      }
      key.values.push_back(std::move(value));
    }
    store.push_back(std::move(key));
  }
  return RegistryResult::ok;
}

std::string serialise(const Store& store) {
  tinyxml2::XMLPrinter printer;
  printer.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\"");
  printer.OpenElement("registry");
  for (const Key& key : store) {
    printer.OpenElement("key");
    printer.PushAttribute("path", encode(key.path).c_str());
    for (const Value& value : key.values) {
      printer.OpenElement("value");
      printer.PushAttribute("name", encode(value.name).c_str());
      printer.PushAttribute("type", value.multi ? "multi_sz" : "sz");
      if (value.multi) {
        for (const std::string& item : value.items) {
          printer.OpenElement("string", true);
          printer.PushText(encode(item).c_str());
          printer.CloseElement(true);
        }
      } else {
        printer.PushText(encode(value.text).c_str());
      }
      printer.CloseElement(!value.multi);
    }
    printer.CloseElement();
  }
  printer.CloseElement();
  return std::string(printer.CStr(), printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0);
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

// Holds the store's exclusive lock for one change.
class ChangeLock {
public:
  explicit ChangeLock(const std::string& storePath) {
    const std::string lockPath = storePath + ".lock";
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) return;
    int result = 0;
    while ((result = ::flock(fd_, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (result != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~ChangeLock() {
    if (fd_ >= 0) ::close(fd_); // closing releases the flock
  }
  ChangeLock(const ChangeLock&) = delete;
  ChangeLock& operator=(const ChangeLock&) = delete;
  bool held() const { return fd_ >= 0; }

private:
  int fd_ = -1;
};

std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Runs change on the store under the lock and writes the result back when
// change answers ok.
template <typename Change> RegistryResult modify(const std::string& path, Change change) {
  if (!createFolders(folderOf(path))) return RegistryResult::failed;
  const ChangeLock lock(path);
  if (!lock.held()) return RegistryResult::failed;
  Store store;
  const RegistryResult loaded = load(path, store);
  if (loaded == RegistryResult::failed) return RegistryResult::failed;
  if (loaded == RegistryResult::corrupt) {
    const std::string aside = path + ".corrupt";
    std::fprintf(stderr, "registry store %s is not valid; kept as %s and replaced\n", path.c_str(), aside.c_str());
    if (::rename(path.c_str(), aside.c_str()) != 0) return RegistryResult::failed;
    store.clear();
  }
  const RegistryResult result = change(store);
  if (result != RegistryResult::ok) return result;
  return writeFileAtomically(path, serialise(store)) ? RegistryResult::ok : RegistryResult::failed;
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
