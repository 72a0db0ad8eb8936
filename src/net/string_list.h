// The owner of a libcurl string list (curl_slist), such as the extra header
// lines of a request; freed with the owner.
//
// Threads: one thread at a time; the list must outlive every request made
// with it.
#pragma once

#include <curl/curl.h>

namespace zk::net {

class StringList {
public:
  StringList() = default;
  ~StringList();
  StringList(const StringList&) = delete;
  StringList& operator=(const StringList&) = delete;

  // Adds line at the end; false when there was no memory for it, the list
  // then stays as it was.
  bool append(const char* line);

  // Null while the list is empty.
  curl_slist* get() const { return list_; }

private:
  curl_slist* list_ = nullptr;
};

} // namespace zk::net
