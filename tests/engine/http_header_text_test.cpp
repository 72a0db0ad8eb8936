/*
 * Pins down how raw HTTP header text is turned into sizes, status codes, ranges, encodings,
 * redirect targets and validators. Apart from StatusAndValues, the tests loop over a local table
 * of literal inputs and expected results, with the input streamed into the failure message to
 * identify the row. The tests share no state and need no server, so a new case is normally just a
 * new row.
 */
#include "engine/http_header_text.h"

#include <gtest/gtest.h>

namespace zk::engine {
namespace {

TEST(HttpHeaderText, AnnouncedSize) {
  const struct {
    const char* text;
    // 0 is expected whenever no size can be read: no size header, a value without leading digits,
    // or a range without a total. The 4294967296 row is 2^32, which would become 0 if it passed
    // through 32 bits.
    int64_t size;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n", 5000},
      // The total of a range wins over the length of the part.
      {"HTTP/1.1 206 Partial\r\nContent-Length: 2001\r\nContent-Range: bytes 0-2000/5000\r\n\r\n", 5000},
      {"HTTP/1.1 206 Partial\r\nContent-Range: bytes */7\r\n\r\n", 7},
      // Header names are not case-sensitive (HTTP/2 sends them in lower case).
      {"HTTP/2 200\r\ncontent-length: 4294967296\r\n\r\n", 4294967296LL},
      {"HTTP/1.1 200 OK\r\nContent-Length:    42abc\r\n\r\n", 42},
      {"HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\n", 0},
      {"HTTP/1.1 200 OK\r\nContent-Range: bytes 0-1\r\n\r\n", 0},
      {"HTTP/1.1 200 OK\r\nServer: x\r\n\r\n", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(http::announcedSize(c.text), c.size) << c.text;
  }
}

TEST(HttpHeaderText, StatusAndValues) {
  // The lower-case name and the blanks around the value are deliberate: the lookup for "Location"
  // must ignore case and trim both ends, leaving "/next?a=1".
  const std::string text = "HTTP/1.1 302 Found\r\nlocation:  /next?a=1 \r\nX: y\r\n\r\n";
  EXPECT_EQ(http::statusCode(text), 302);
  EXPECT_EQ(http::headerValue(text, "Location").value_or("?"), "/next?a=1");
  // An absent header yields no value at all, which callers can tell apart from a header that is
  // present but empty.
  EXPECT_FALSE(http::headerValue(text, "Content-Length").has_value());
  EXPECT_EQ(http::statusCode("no status"), 0);
  // The last answer counts when libcurl hands over more than one.
  EXPECT_EQ(http::statusCode("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 206 Partial\r\n"), 206);
}

TEST(HttpHeaderText, ContentRange) {
  const struct {
    const char* value;
    int64_t first; // -1: not readable
    int64_t last;
    int64_t total;
  } cases[] = {
      {"bytes 100-199/5000", 100, 199, 5000},
      {" bytes 0-0/1", 0, 0, 1},
      {"bytes 3221225472-3221225473/4294967296", 3221225472LL, 3221225473LL, 4294967296LL},
      {"bytes 0-99/*", 0, 99, 0},
      {"bytes */5000", -1, 0, 0},
      {"items 1-2/3", -1, 0, 0},
      {"bytes -5-7/9", -1, 0, 0},
      {"bytes 12", -1, 0, 0},
      {"bytes 12-20", -1, 0, 0},
      // Numbers that contradict each other describe no bytes of any file.
      {"bytes 20-12/100", -1, 0, 0},
      {"bytes 0-100/100", -1, 0, 0},
      {"bytes 0-1x/100", -1, 0, 0},
      {"", -1, 0, 0},
  };
  for (const auto& c : cases) {
    const auto range = http::parseContentRange(c.value);
    EXPECT_EQ(range ? range->first : -1, c.first) << c.value;
    // Rejected rows end at the -1 comparison above; their zeros for last and total are only
    // fillers and are not compared.
    if (range) {
      EXPECT_EQ(range->last, c.last) << c.value;
      EXPECT_EQ(range->total, c.total) << c.value;
    }
  }
}

TEST(HttpHeaderText, Encodings) {
  const struct {
    const char* value;
    // The two answers are independent: "gzip, chunked" sets both, while "identity,chunked" sets
    // only the second, because identity leaves the body unchanged.
    bool encoded;
    bool chunked;
  } cases[] = {
      {"gzip", true, false},      {" GZIP ", true, false},       {"br", true, false},
      {"identity", false, false}, {"Identity", false, false},    {"", false, false},
      {"chunked", false, true},   {"gzip, chunked", true, true}, {"identity,chunked", false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(http::namesEncoding(c.value), c.encoded) << c.value;
    EXPECT_EQ(http::namesChunked(c.value), c.chunked) << c.value;
  }
}

TEST(HttpHeaderText, ResolveLocation) {
  const struct {
    const char* base;
    const char* location;
    // For "../d/c.exe?x=1" the base path /a/b.exe first loses its file name, then ".." removes /a,
    // which gives /d/c.exe with the query kept.
    const char* resolved;
  } cases[] = {
      {"http://127.0.0.1:8080/a/b.exe", "http://127.0.0.1:9090/c.exe", "http://127.0.0.1:9090/c.exe"},
      {"http://127.0.0.1:8080/a/b.exe", "/c.exe", "http://127.0.0.1:8080/c.exe"},
      {"http://127.0.0.1:8080/a/b.exe", "c.exe", "http://127.0.0.1:8080/a/c.exe"},
      {"http://127.0.0.1:8080/a/b.exe", "../d/c.exe?x=1", "http://127.0.0.1:8080/d/c.exe?x=1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(http::resolveLocation(c.base, c.location), c.resolved) << c.location;
  }
}

TEST(HttpHeaderText, ValidatorAndRanges) {
  const struct {
    const char* text;
    // An ETag is expected with its quotes, as it was sent. An empty string means that neither a
    // strong ETag nor a date was found.
    const char* validator;
    // Only an explicit "none", in any case, counts as a refusal; a missing Accept-Ranges header
    // does not.
    bool refusesRanges;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nETag: \"5f3a-38000f\"\r\nLast-Modified: Sun, 03 Jan 2027 10:00:00 GMT\r\n",
       "\"5f3a-38000f\"", false},
      // A weak ETag cannot be used for ranges: the date is.
      {"HTTP/1.1 200 OK\r\netag: W/\"5f3a\"\r\nLast-Modified: Sun, 03 Jan 2027 10:00:00 GMT\r\n",
       "Sun, 03 Jan 2027 10:00:00 GMT", false},
      {"HTTP/1.1 200 OK\r\nETag: W/\"5f3a\"\r\nAccept-Ranges: None\r\n", "", true},
      {"HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\n", "", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(http::validatorOf(c.text), c.validator) << c.text;
    EXPECT_EQ(http::refusesRanges(c.text), c.refusesRanges) << c.text;
  }
}

} // namespace

} // namespace zk::engine
