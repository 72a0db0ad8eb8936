/*
 * Grows and frees a curl_slist; a failed append keeps the old head, still owned.
 */
#include "net/string_list.h"

namespace zk::net {

StringList::~StringList() { curl_slist_free_all(list_); }

bool StringList::append(const char* line) {
  curl_slist* extended = curl_slist_append(list_, line);
  if (extended == nullptr) return false;
  list_ = extended;
  return true;
}

} // namespace zk::net
