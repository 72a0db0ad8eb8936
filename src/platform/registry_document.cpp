/*
 * Converts between a list of keys and its XML text. render passes paths, names and texts through
 * encode, and tinyxml2 adds its own entity escapes; parse lets tinyxml2 undo those, then walks
 * root, keys and values and decodes the strings. The percent layer lies inside the XML layer, so
 * encode and decode must change together. One unknown element or broken escape rejects the whole
 * text.
 */
#include "platform/registry_document.h"

#include <tinyxml2.h>

namespace zk::platform::registry {

namespace {

std::string encode(std::string_view text) {
  static const char* const hex = "0123456789ABCDEF";
  // The parser drops a text of white space only as mere indentation: a text
  // of nothing but spaces has them written as "%20" too.
  const bool onlySpaces = text.find_first_not_of(' ') == std::string_view::npos;
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Escaping "%" itself keeps decode unambiguous: "5%" becomes "5%25". A NUL becomes "%00", so
    // the c_str() calls in render do not cut the text short.
    if (byte < 0x20 || byte == 0x7F || c == '%' || (c == ' ' && onlySpaces)) {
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
  // tinyxml2 gives a null text for an element without content, which is how an empty string comes
  // back.
  if (text == nullptr) return true;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    const int high = hexDigit(p[1]);
    // The second digit is read only after a valid first one, so a text ending in "%" is refused
    // without reading past its terminator.
    const int low = high < 0 ? -1 : hexDigit(p[2]);
    if (low < 0) return false;
    // "%0A" gives 0 * 16 + 10, a line feed; the loop's own step then passes the "%".
    out += static_cast<char>(high * 16 + low);
    p += 2;
  }
  return true;
}

bool parseValue(const tinyxml2::XMLElement* element, Value& value) {
  const char* type = element->Attribute("type");
  // decode accepts null as empty, so a missing name needs its own test; name="" is valid.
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
  // A list without child elements is valid and leaves items empty.
  for (const auto* item = element->FirstChildElement(); item != nullptr; item = item->NextSiblingElement()) {
    if (std::string_view(item->Name()) != "string") return false;
    std::string text;
    if (!decode(item->GetText(), text)) return false;
    value.items.push_back(std::move(text));
  }
  return true;
}

bool parseKeys(const tinyxml2::XMLElement* root, Document& document) {
  for (const auto* keyElement = root->FirstChildElement(); keyElement != nullptr;
       keyElement = keyElement->NextSiblingElement()) {
    Key key;
    if (std::string_view(keyElement->Name()) != "key" || keyElement->Attribute("path") == nullptr ||
        !decode(keyElement->Attribute("path"), key.path)) {
      return false;
    }
    for (const auto* valueElement = keyElement->FirstChildElement(); valueElement != nullptr;
         valueElement = valueElement->NextSiblingElement()) {
      Value value;
      if (std::string_view(valueElement->Name()) != "value" || !parseValue(valueElement, value)) return false;
      key.values.push_back(std::move(value));
    }
    document.push_back(std::move(key));
  }
  return true;
}

} // namespace

bool parse(std::string_view text, Document& document) {
  document.clear();
  tinyxml2::XMLDocument xml;
  if (xml.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return false;
  const auto* root = xml.RootElement();
  if (root == nullptr || std::string_view(root->Name()) != "registry") return false;
  if (parseKeys(root, document)) return true;
  // parseKeys may have added keys before it met the bad one; they must not reach the caller.
  document.clear();
  return false;
}

std::string render(const Document& document) {
  tinyxml2::XMLPrinter printer;
  printer.PushDeclaration("xml version=\"1.0\" encoding=\"UTF-8\"");
  printer.OpenElement("registry");
  for (const Key& key : document) {
    printer.OpenElement("key");
    printer.PushAttribute("path", encode(key.path).c_str());
    for (const Value& value : key.values) {
      printer.OpenElement("value");
      printer.PushAttribute("name", encode(value.name).c_str());
      printer.PushAttribute("type", value.multi ? "multi_sz" : "sz");
      if (value.multi) {
        for (const std::string& item : value.items) {
          // Compact mode keeps the printer from putting line breaks and indentation around the
          // items.
          printer.OpenElement("string", true);
          printer.PushText(encode(item).c_str());
          printer.CloseElement(true);
        }
      } else {
        printer.PushText(encode(value.text).c_str());
      }
      // A single string closes compactly so that no white space joins its text; a list may break
      // the line, since parseValue looks only at its child elements.
      printer.CloseElement(!value.multi);
    }
    printer.CloseElement();
  }
  printer.CloseElement();
  // CStrSize counts the terminating NUL, which must not end up in the returned string.
  return std::string(printer.CStr(), printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0);
}

} // namespace zk::platform::registry
