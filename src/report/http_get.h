// One HTTP GET of the web-log client, on libcurl.
//
// The request carries the client's fixed header lines ("Accept: */*",
// "Accept-Language: zh-cn", "Accept-Encoding: gzip, deflate", the MSIE 6
// "User-Agent", "Pragma: no-cache") and always goes to the server. A
// compressed answer is decoded before it is appended. The connection must be
// made within 6000 ms and the answer may pause for at most 6000 ms between
// received pieces (both clock milliseconds, see platform/clock.h). Redirects
// are followed; protocols, TLS verification and the proxy are those of every
// request (net/policy.h).
//
// The address is escaped for the request line first (escapeForRequestLine in
// query_text.h), so a raw text in the query reaches the server intact.
//
// Threads: any thread; each call has its own handle.
#pragma once

#include <string>

namespace zk::report {

// 0 when the status was 200 and the whole body was appended to reply, piece
// by piece as it arrived. -1 otherwise: nothing is appended unless the status
// was 200, in which case what arrived before the failure stays. Prints
// "Internet Open Fail!\n\r" when no handle can be made and "can not open the
// URL!" when no answer could be had.
int httpGet(const std::string& url, std::string& reply);

} // namespace zk::report
