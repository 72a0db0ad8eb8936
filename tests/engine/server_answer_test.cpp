// What a server's answer tells a retry: Retry-After as seconds or as an
// HTTP date, the refusals that mean "fewer connections", and the text that
// names the answer in the log and the messages.
#include <gtest/gtest.h>

#include "engine/server_answer.h"

namespace zk::engine {
namespace {

// Sun, 03 Jan 2027 13:20:00 GMT
constexpr int64_t kNow = 1798982400;

TEST(ServerAnswer, RetryAfterIsReadAsSecondsOrAsADate) {
  const struct {
    const char* value;
    std::optional<uint32_t> ms;
  } cases[] = {
      {"5", 5000},
      {" 120 ", 120000},
      {"0", 0},
      {"99999999999999999999", 86400000}, // a day at most
      {"Sun, 03 Jan 2027 13:20:30 GMT", 30000},
      {"Sunday, 03-Jan-27 13:21:00 GMT", 60000}, // the obsolete form HTTP still allows
      {"Sun, 03 Jan 2027 13:19:00 GMT", 0},      // passed already
      {"soon", std::nullopt},
      {"-5", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(retryAfterMs(c.value, kNow), c.ms) << c.value;
}

TEST(ServerAnswer, SaysWhatTheServerAnswered) {
  const struct {
    ServerAnswer answer;
    bool refused;
    const char* text;
  } cases[] = {
      {{503, 120000, "", CURLE_HTTP_RETURNED_ERROR},
       true,
       "503, Retry-After 120 s, then HTTP response code said error"},
      {{503, 120000, "", CURLE_WRITE_ERROR}, true, "503, Retry-After 120 s"},
      {{429, std::nullopt, "", CURLE_WRITE_ERROR}, true, "429"},
      {{500, std::nullopt, "", CURLE_WRITE_ERROR}, false, "500"},
      {{206, std::nullopt, "announces a size of 10, not 12", CURLE_WRITE_ERROR},
       false,
       "206, announces a size of 10, not 12"},
      {{206, std::nullopt, "", CURLE_OPERATION_TIMEDOUT}, false, "206, then Timeout was reached"},
      {{0, std::nullopt, "", CURLE_COULDNT_CONNECT}, true, "no answer: Couldn't connect to server"},
      {{0, std::nullopt, "", CURLE_OPERATION_TIMEDOUT}, false, "no answer: Timeout was reached"},
      {{}, false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.answer.describe(), c.text);
    EXPECT_EQ(c.answer.refused(), c.refused) << c.text;
  }
}

} // namespace
} // namespace zk::engine
