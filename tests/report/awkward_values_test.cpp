// Values that would break a form text if they went in raw ("&", "=", "+",
// "%", "#", a space, non-ASCII and invalid UTF-8 bytes, a long text): each
// reaches the stand-in services as exactly one field with its exact text,
// in the analytics hit and in every web-log request.
#include <gtest/gtest.h>
#include <map>

#include "platform/registry_store.h"
#include "report/analytics_hit.h"
#include "report/web_log.h"
#include "report_fixture.h"

namespace {

using zk::platform::RegistryResult;
using zk::platform::RegistryStore;
using zk::report::WebLog;
using zk::test::RecordedRequest;
using zk::test::ReportServicesTest;

// The umlaut takes two bytes, so the text has 360 bytes for its 300 characters, and a length
// counted in the wrong unit would show.
std::string longText() {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "\xC3\xA4 &=+"; // 5 characters
  return text;                                         // 300 characters
}

// Some values fail in a telling way if they go in raw: "%41%26" would arrive as "A&", and
// "&tid=UA-666-1" would add a second tid field. The literal with the accents is split before "d"
// because d is a hex digit and would otherwise be read as part of the escape \xB6. The list is
// built once and keeps its order, which lets the hits be matched to it by index.
const std::vector<std::string>& awkwardValues() {
  static const std::vector<std::string> values = {
      "x&y",
      "x=y",
      "x+y",
      "100%",
      "x#y",
      "Zendrik Lumivo",
      "%41%26",
      "&tid=UA-666-1",
      "\xC3\x9Cn\xC3\xAF c\xC3\xB6"
      "d\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC",
      "\xFF\xFE\xC3(\x80 \xE2\x82",
      longText(),
  };
  return values;
}

// The request's field names are exactly names, in order, and each field in
// values arrived once with that text.
void expectFields(const RecordedRequest& request, const std::vector<std::string>& names,
                  const std::map<std::string, std::string>& values, const std::string& value) {
  // Comparing the whole list of names catches a field that is missing, doubled, out of order or
  // split off at a raw "&". Fields whose text the caller does not list, such as cid, are checked
  // by name only.
  std::vector<std::string> sent;
  for (const auto& field : request.fields) sent.push_back(field.first);
  EXPECT_EQ(sent, names) << request.target << request.body << "\nvalue: " << value;
  for (const auto& [name, expected] : values)
    EXPECT_EQ(request.values(name), std::vector<std::string>{expected}) << name << " of " << request.path();
}

using AwkwardValuesTest = ReportServicesTest;

TEST_F(AwkwardValuesTest, HitFieldsArriveWhole) {
  WebLog client(probe_);
  const std::vector<std::string> domains = {"first.example", "second.example", "third.example"};
  for (const std::string& value : awkwardValues()) {
    // The tail brings several fields, cd1 to cd4, with their separators. SendEvent therefore
    // cannot escape it as one text; the values in it have to be escaped when the tail is built.
    const std::string tail = zk::report::customDimensionTail(value, 102, value, domains);
    ASSERT_EQ(client.SendEvent("UA-12345-6", "Downloader", value.c_str(), "DownloaderInfo00", "Country", value.c_str(),
                               tail.c_str()),
              0)
        << value;
  }
  const auto hits = services_.requestsTo("/collect");
  // The loop below pairs hit i with value i, so a lost or repeated hit has to stop the test here.
  ASSERT_EQ(hits.size(), awkwardValues().size());
  for (size_t i = 0; i < hits.size(); ++i) {
    const std::string& value = awkwardValues()[i];
    expectFields(hits[i], {"v", "tid", "cid", "t", "ec", "ea", "el", "an", "av", "cd1", "cd2", "cd3", "cd4"},
                 {{"v", "1"},
                  {"tid", "UA-12345-6"},
                  {"t", "event"},
                  {"ea", "Country"},
                  {"el", value},
                  {"an", "Downloader"},
                  {"av", value},
                  {"cd1", value},
                  {"cd2", "-1"},
                  {"cd3", "third.example"},
                  {"cd4", value}},
                 value);
  }
}

TEST_F(AwkwardValuesTest, WebLogRequestFieldsArriveWhole) {
  {
    // This client ends before the loop, and each round makes a new one, so no round can pass on
    // what an earlier client still held in memory.
    WebLog registered(probe_);
    ASSERT_EQ(registered.InitUser(nullptr, nullptr), 0);
  }
  for (const std::string& value : awkwardValues()) {
    SCOPED_TRACE(value);
    services_.reset();
    // The same value as the stored GUID, the user id the service answers,
    // the machine's facts, the geolocation fields and every text argument.
    ASSERT_EQ(RegistryStore::localMachine().writeValue("SOFTWARE\\GuidGuid13", "guid", value), RegistryResult::ok);
    services_.reply("/QueryUser", value);
    // The value stands in the second, sixth and last of the comma-separated fields and comes back
    // below as Location, City and OutIP. None of the awkward values holds a comma; one that did
    // would shift the fields after it.
    services_.reply("/csv", "success," + value + ",CC,R,Region," + value + ",1,2,3,Z,I,O,A," + value);
    probe_.name = value;
    probe_.system = value;
    probe_.ip = value;
    // Taken before the client is made, so the slice below holds everything this round's client
    // sends, and nothing from before it.
    const size_t before = services_.records().size();
    WebLog client(probe_);
    ASSERT_EQ(client.QueryUser(), 0);
    // The service's answer must become the user id unchanged, because the later requests send it
    // as USER_ID.
    ASSERT_EQ(client.userId(), value);
    EXPECT_EQ(client.AddUserLog(10201, 1, value.c_str(), 46, 1033, 102, value.c_str(), value.c_str(), 0, 3), 0);
    EXPECT_EQ(client.ReportLog(46, value.c_str(), value.c_str(), value.c_str()), 0);
    EXPECT_EQ(client.AddUserInfo(), 0);

    const auto all = services_.records();
    const std::vector<RecordedRequest> sent(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    std::vector<std::string> paths;
    for (const auto& request : sent) paths.push_back(request.path());
    // The checks below pick requests by position, so the order has to be exact. Position 1, the
    // geolocation request, is not looked at further.
    ASSERT_EQ(paths, (std::vector<std::string>{"/QueryUser", "/csv", "/AddUserLog", "/ReportLog", "/AddUserInfo"}));
    expectFields(sent[0], {"guid"}, {{"guid", value}}, value);
    // Two of the numbers are padded with zeros to eight digits: 10201 is sent as OP_ID 00010201
    // and 3 as VersionID 00000003.
    expectFields(sent[2],
                 {"USER_ID", "OP_ID", "SoftWareID", "RegEmail", "UseTime", "Location", "City", "OutIP", "LanguageId",
                  "Result", "ResultData", "SiteID", "CurVersion", "ActivityID", "VersionID"},
                 {{"USER_ID", value},
                  {"OP_ID", "00010201"},
                  {"RegEmail", value},
                  {"Location", value},
                  {"City", value},
                  {"OutIP", value},
                  {"ResultData", value},
                  {"CurVersion", value},
                  {"VersionID", "00000003"}},
                 value);
    // The three text arguments of ReportLog arrive as Email, Content and UploadID; USER_ID and
    // OutIP come from what the client learned earlier.
    expectFields(sent[3], {"USER_ID", "SoftWareID", "Email", "OutIP", "Content", "UploadID"},
                 {{"USER_ID", value}, {"Email", value}, {"OutIP", value}, {"Content", value}, {"UploadID", value}},
                 value);
    // IP is the machine's own address from the probe, while OutIP comes from the geolocation
    // answer.
    expectFields(sent[4], {"guid", "IP", "ComputerName", "SystemVersion", "Location", "City", "OutIP"},
                 {{"guid", value},
                  {"IP", value},
                  {"ComputerName", value},
                  {"SystemVersion", value},
                  {"Location", value},
                  {"City", value},
                  {"OutIP", value}},
                 value);
  }
}

} // namespace
