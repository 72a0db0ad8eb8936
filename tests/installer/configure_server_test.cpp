// The product configuration from the web-log service (the stand-in on
// loopback): the request, the reply's rules, the fallback to the package
// block after three failed attempts, the trace file, refused names, and the
// configuration's log lines.
#include <functional>
#include <gtest/gtest.h>
#include <thread>

#include "config_fixture.h"
#include "platform/file_system.h"
#include "support/test_files.h"

namespace {

using zk::configtest::ConfigServerTest;
using zk::configtest::describe;
using zk::configtest::describeDefault;
using zk::configtest::lookupOf;
using zk::configtest::tracePair;

using Changes = std::vector<std::pair<std::string, std::string>>;

// The numbers are padded with zeros to eight digits, so 1033 becomes 00001033. SoftWareID carries
// the downloader id 46 given to the constructor, not the configuration's software id, which is
// still 0 when the request is made.
constexpr const char* kQuery = "/QueryDownloader?LanguageId=00001033&SoftWareID=00000046&SiteID=00000102";

// Every key of the server form with a value of its own, and the keys the
// server form does not carry.
constexpr const char* kFullReply = R"(<?xml version="1.0" encoding="UTF-8"?>
<Downloader>
  <Downloader_id>47</Downloader_id>
  <Software_id>105</Software_id>
  <Site_id>106</Site_id>
  <Language_id>2052</Language_id>
  <Software_name>Zendrik Vault</Software_name>
  <Software_version>7.1.2</Software_version>
  <Process_name>Vault.exe</Process_name>
  <Install_url>http://www.zendrik.example/vault/install</Install_url>
  <Download_url>http://dl.zendrik.example/vault/VaultSetup.exe</Download_url>
  <Banner_url>http://www.zendrik.example/vault/banner.png</Banner_url>
  <Licensefile_url>http://www.zendrik.example/vault/licence.txt</Licensefile_url>
  <Md5>0123456789abcdef0123456789abcdef</Md5>
  <Filesize>5000000000</Filesize>
  <Extra_download_url>http://www.zendrik.example/vault/VaultSetup.exe</Extra_download_url>
  <Cnet_download_url>http://www.zendrik.example/vault/page.html</Cnet_download_url>
  <Md5_extra>fedcba9876543210fedcba9876543210</Md5_extra>
  <ProductSize>20.1M</ProductSize>
  <product_url_english>https://www.zendrik.example/thanks</product_url_english>
</Downloader>
)";

// languageId is left out because it keeps the constructed 1033 in spite of the 2052 in the reply.
// The file size is larger than a 32-bit number can hold, so a field or parser narrowed to int
// would fail here.
const Changes kFullReplyFields = {
    {"configState", "2"},
    {"configSource", "1"},
    {"fileSize", "5000000000"},
    {"downloaderId", "47"},
    {"softwareId", "105"},
    {"siteId", "106"},
    {"softwareName", "Zendrik Vault"},
    {"softwareVersion", "7.1.2"},
    {"downloadUrl", "http://dl.zendrik.example/vault/VaultSetup.exe"},
    {"md5", "0123456789abcdef0123456789abcdef"},
    {"processName", "Vault.exe"},
    {"installUrl", "http://www.zendrik.example/vault/install"},
    {"bannerUrl", "http://www.zendrik.example/vault/banner.png"},
    {"licensefileUrl", "http://www.zendrik.example/vault/licence.txt"},
    {"extraDownloadUrl", "http://www.zendrik.example/vault/VaultSetup.exe"},
    {"urlList", "http://dl.zendrik.example/vault/VaultSetup.exe | http://www.zendrik.example/vault/VaultSetup.exe"},
    {"md5Extra", "fedcba9876543210fedcba9876543210"},
    {"cnetDownloadUrl", "http://www.zendrik.example/vault/page.html"},
};

// A package block that differs from every reply of these tests.
const std::map<std::string, std::string> kPackageLabels = {
    {"Downloader_id", "46"},
    {"Software_id", "301"},
    {"Site_id", "102"},
    {"Language_id", "1033"},
    {"Software_name", "Zendrik Lumivo"},
    {"Software_version", "5.0.0.0"},
    {"Process_name", "Lumivo_NetFrameCheck.exe"},
    {"Download_url", "http://dl.zendrik.example/download/ZendrikSetup_en.exe"},
    {"Extra_download_url", "http://www.zendrik.example/download/ZendrikSetup_en.exe"},
    {"Filesize", "1435451"},
};

// A reply with the product's names and one address, and extra elements.
std::string replyWith(const std::string& elements) {
  // The extra elements come after the fixed ones, and a later duplicate wins. A case can therefore
  // replace a good name by passing the same element again: a second Software_name of ".."
  // overrides "Zendrik Vault".
  return "<Downloader><Software_name>Zendrik Vault</Software_name><Process_name>Vault.exe</Process_name>"
         "<Download_url>http://dl.zendrik.example/v/S.exe</Download_url>" +
         elements + "</Downloader>";
}

// What replyWith gives when the extra elements add nothing. The ids are not listed, since a reply
// without them leaves the constructed values in place.
const Changes kReplyWithFields = {
    {"configState", "2"},
    {"configSource", "1"},
    {"softwareName", "Zendrik Vault"},
    {"processName", "Vault.exe"},
    {"downloadUrl", "http://dl.zendrik.example/v/S.exe"},
    {"urlList", "http://dl.zendrik.example/v/S.exe"},
};

// Takes the first list by value, so the shared constants stay unchanged. Entries are appended and
// not merged: a field named in both lists appears twice, and the expectation relies on the later
// one winning.
Changes operator+(Changes first, const Changes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// A lookup for loads that must be settled by the server alone. Being asked for any label fails the
// test and names the label.
zk::installer::CConfigure::LabelLookup noPackageRead() {
  return [](std::string_view name) -> std::optional<std::string> {
    // ADD_FAILURE records the failure and goes on. The ASSERT macros return without a value, which
    // a lambda that returns an optional does not allow.
    ADD_FAILURE() << "the package block was read: " << name;
    return std::nullopt;
  };
}

using ConfigServer = ConfigServerTest;

TEST_F(ConfigServer, TheFirstGoodReplyIsTheConfiguration) {
  services_.reply("/QueryDownloader", kFullReply);
  zk::installer::CConfigure configuration(46, 1033, 102);
  // Succeeds without touching the package block; the lookup passed in would report a failure if it
  // were asked.
  ASSERT_EQ(configuration.load(noPackageRead()), 1);

  // Language_id, ProductSize and the thank-you labels are not taken from
  // the server form.
  EXPECT_EQ(describe(configuration), describeDefault(kFullReplyFields));
  // The reply is kept as it was received, including the elements the configuration does not use.
  EXPECT_STREQ(configuration.serverReply(), kFullReply);
  const auto requests = services_.requestsTo("/QueryDownloader");
  // One request means that a good reply ends the attempts; the fallback test below expects three.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, kQuery);
  // The trace holds one pair per attempt, and 0 is the result of a request that brought a reply.
  EXPECT_EQ(zk::test::readFile(temp() + "ZK_GetDownloaderInfo.log"), tracePair(0));
  EXPECT_EQ(zk::installer::CConfigure::traceFilePath(), temp() + "ZK_GetDownloaderInfo.log");

  // The install flow appends the announced address from its own thread.
  std::thread([&configuration] { configuration.appendUrl("http://www.zendrik.example/vault/announced.exe"); }).join();
  // The appended address goes to the end, behind the two from the reply. The thread has been
  // joined by now, so the append is complete before the list is read.
  EXPECT_EQ(configuration.urlList(), (std::vector<std::string>{"http://dl.zendrik.example/vault/VaultSetup.exe",
                                                               "http://www.zendrik.example/vault/VaultSetup.exe",
                                                               "http://www.zendrik.example/vault/announced.exe"}));
}

TEST_F(ConfigServer, ThreeFailedAttemptsFallBackToThePackageBlock) {
  const struct {
    const char* what;
    std::function<void()> arrange;
    // It is -1 when the request itself fails and 0 when it goes through, even if the reply is
    // empty, is not XML or is refused. The trace therefore does not tell an unusable reply from a
    // good one.
    int result; // of each QueryDownloader
  } cases[] = {
      {"the service answers 500", [&] { services_.fail("/QueryDownloader", "status500"); }, -1},
      {"the connection is cut", [&] { services_.fail("/QueryDownloader", "cut"); }, -1},
      {"nothing listens", [] { ::setenv("ZK_WEBLOG_URL", zk::test::unreachableUrl().c_str(), 1); }, -1},
      {"an empty reply", [&] { services_.fail("/QueryDownloader", "empty"); }, 0},
      {"a reply that is not XML", [&] { services_.reply("/QueryDownloader", "Service temporarily unavailable"); }, 0},
      {"XML without a root element",
       [&] { services_.reply("/QueryDownloader", "<?xml version=\"1.0\"?><!-- no configuration -->"); }, 0},
      {"a reply with a refused name",
       [&] { services_.reply("/QueryDownloader", replyWith("<Software_name>../Zendrik</Software_name>")); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The order matters: the reset and the settings come before arrange, which would otherwise be
    // undone. One case points ZK_WEBLOG_URL at an address where nothing listens, and without
    // restoring the settings the cases after it would never reach the service.
    services_.reset();
    useServicesForSettings();
    // Attempts are appended to the trace file, so pairs left by the case before would be counted
    // with the three expected below.
    zk::platform::deleteFile(zk::installer::CConfigure::traceFilePath());
    c.arrange();

    zk::installer::CConfigure configuration(46, 1033, 102);
    // The load as a whole succeeds, since the package block makes up for the server. A caller
    // learns where the values came from through the source, not through this result.
    EXPECT_EQ(configuration.load(lookupOf(kPackageLabels)), 1);
    // kPackageLabels repeats the shipped values but has no Md5 label, so no digest is added to the
    // expected fields here.
    EXPECT_EQ(describe(configuration), describeDefault(zk::configtest::shippedPackageFields()));
    // Three pairs with the same result show that an unusable reply is retried just like a failed
    // connection.
    EXPECT_EQ(zk::test::readFile(zk::installer::CConfigure::traceFilePath()),
              tracePair(c.result) + tracePair(c.result) + tracePair(c.result));
    // Started after the load, because the case with the refused name logs its rejection while
    // loading, and that message would otherwise come first.
    captureLog();
    configuration.printContent();
    const auto messages = loggedMessages();
    // Stops here when nothing was logged, as front() on an empty vector is undefined.
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), " Configure Load From File! ");
  }
}

// The server form is stricter with numbers than the package labels. "12abc" keeps the field as it
// was, where a label would give 12, and 2147483648, one more than INT_MAX, is ignored, where a
// label would be clamped. An element that is missing also keeps its field, where an absent label
// stores 0 or an empty text.
TEST_F(ConfigServer, ReplyRules) {
  const struct {
    const char* what;
    std::string reply;
    int loaded;
    // Left empty for the replies that do not load, which means that a failed parse changes nothing
    // in a fresh object.
    Changes fields; // the changes from a fresh object
  } cases[] = {
      {"only Software_id 301",
       "<Downloader><Software_id>301</Software_id></Downloader>",
       1,
       {{"configState", "2"}, {"configSource", "1"}, {"softwareId", "301"}}},
      {"an empty Extra_download_url gives one address", replyWith("<Extra_download_url></Extra_download_url>"), 1,
       kReplyWithFields},
      {"the extra address alone",
       "<D><Software_name>Z</Software_name><Process_name>z</Process_name>"
       "<Extra_download_url>http://www.zendrik.example/S.exe</Extra_download_url></D>",
       1,
       {{"configState", "2"},
        {"configSource", "1"},
        {"softwareName", "Z"},
        {"processName", "z"},
        {"extraDownloadUrl", "http://www.zendrik.example/S.exe"},
        {"urlList", "http://www.zendrik.example/S.exe"}}},
      {"whole decimal numbers, blanks around them allowed",
       replyWith("<Downloader_id> 47\n</Downloader_id><Software_id>+105</Software_id><Site_id>-3</Site_id>"
                 "<Filesize>5000000000</Filesize>"),
       1,
       kReplyWithFields +
           Changes{{"downloaderId", "47"}, {"softwareId", "105"}, {"siteId", "-3"}, {"fileSize", "5000000000"}}},
      {"texts that are not whole numbers keep the fields",
       replyWith("<Downloader_id>0x2F</Downloader_id><Software_id>12abc</Software_id><Site_id></Site_id>"
                 "<Filesize>1.4 MB</Filesize>"),
       1, kReplyWithFields},
      {"a Filesize that is not a number leaves 0", replyWith("<Filesize>big</Filesize>"), 1, kReplyWithFields},
      {"numbers beyond their range keep the fields",
       replyWith("<Software_id>2147483648</Software_id><Filesize>9223372036854775808</Filesize>"), 1, kReplyWithFields},
      {"a later duplicate wins; a later non-number keeps the earlier number",
       replyWith("<Software_version>1</Software_version><Software_version>2</Software_version>"
                 "<Md5>0123456789abcdef0123456789abcdef</Md5><Md5/>"
                 "<Software_id>6</Software_id><Software_id>six</Software_id>"),
       1, kReplyWithFields + Changes{{"softwareVersion", "2"}, {"softwareId", "6"}}},
      {"only the keys of the server form, by their exact names",
       replyWith("<Language_id>2052</Language_id><ProductSize>1M</ProductSize><software_id>9</software_id>"
                 "<MD5>abc</MD5><product_url_english>https://x.example/</product_url_english>"),
       1, kReplyWithFields},
      {"keys below other elements are not read",
       "<anything><group><Software_id>9</Software_id></group></anything>",
       1,
       {{"configState", "2"}, {"configSource", "1"}}},
      {"not XML", "Software_id=301", 0, {}},
      {"an unclosed element", "<Downloader><Software_id>301</Software_id>", 0, {}},
      {"no root element", "<!-- nothing here -->", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    services_.reply("/QueryDownloader", c.reply);
    zk::installer::CConfigure configuration(46, 1033, 102);
    // Fetching and parsing are separate steps. This returns 1 even for a reply that is not XML,
    // since it judges only whether a reply came; loadFromXML then judges the text that was kept.
    // Neither of them retries or falls back to the package block, as load does.
    ASSERT_EQ(configuration.GetDownloaderInfo(), 1);
    EXPECT_EQ(configuration.loadFromXML(), c.loaded);
    EXPECT_EQ(describe(configuration), describeDefault(c.fields));
  }
}

// Both names are refused for a path separator of either kind, for being "." or "..", and for being
// empty next to a download address. The double quote is tried on the process name, and the version
// is refused for its separators.
TEST_F(ConfigServer, NamesThatWouldLeadOutOfTheirFoldersAreRefused) {
  const struct {
    std::string elements;
    const char* reason;
  } refused[] = {
      {"<Software_name>a/b</Software_name>", "XML Software_name \"a/b\" holds a path separator"},
      {"<Software_name>..</Software_name>", "XML Software_name \"..\" names a folder of its own"},
      {"<Software_name>.</Software_name>", "XML Software_name \".\" names a folder of its own"},
      {"<Software_name></Software_name>",
       "XML Software_name \"\" is empty though the configuration names a download address"},
      {"<Software_name>x\\y</Software_name>", "XML Software_name \"x\\y\" holds a path separator"},
      {"<Process_name>a/b</Process_name>", "XML Process_name \"a/b\" holds a path separator"},
      {"<Process_name>..</Process_name>", "XML Process_name \"..\" names a folder of its own"},
      {"<Process_name>.</Process_name>", "XML Process_name \".\" names a folder of its own"},
      {"<Process_name/>", "XML Process_name \"\" is empty though the configuration names a download address"},
      {"<Process_name>x\\y</Process_name>", "XML Process_name \"x\\y\" holds a path separator"},
      {"<Process_name>a\" --b \"c</Process_name>", "XML Process_name \"a\" --b \"c\" holds a double quote"},
      {"<Software_version>5/../../../x</Software_version>",
       "XML Software_version \"5/../../../x\" holds a path separator"},
      {"<Software_version>5\\0</Software_version>", "XML Software_version \"5\\0\" holds a path separator"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.elements);
    // A configuration that loaded stays as it was.
    services_.reply("/QueryDownloader", kFullReply);
    zk::installer::CConfigure configuration(46, 1033, 102);
    configuration.GetDownloaderInfo();
    // A full configuration has to be in place first, otherwise the comparison below could not tell
    // fields that were kept from fields that were never set.
    ASSERT_EQ(configuration.loadFromXML(), 1);

    services_.reply("/QueryDownloader", replyWith(c.elements));
    // Fetches again, because loadFromXML works on the reply kept from the last fetch and would
    // otherwise parse the good one a second time.
    configuration.GetDownloaderInfo();
    captureLog();
    EXPECT_EQ(configuration.loadFromXML(), 0);
    // Only configState changes, from 2 to 1. The fields and the source still describe the earlier
    // reply, unlike a refused package block, which leaves a cleared configuration behind.
    EXPECT_EQ(describe(configuration), describeDefault(kFullReplyFields + Changes{{"configState", "1"}}));
    EXPECT_EQ(loggedMessages(), std::vector<std::string>{std::string(" [Configure Rejected]: ") + c.reason});
  }

  // Empty names refused only when the configuration names an address to
  // install from; near-misses of the refused names are plain names.
  const struct {
    // In the first reply the Cnet address alone counts as an address, so the empty names are
    // refused. The second has a digest but no address and loads. A version of ".." passes as well,
    // although the same text is refused as a name.
    std::string reply;
    int loaded;
  } borders[] = {
      {"<D><Software_name/><Process_name/><Cnet_download_url>http://www.zendrik.example/p</Cnet_download_url></D>", 0},
      {"<D><Software_name/><Process_name/><Md5>0123456789abcdef0123456789abcdef</Md5></D>", 1},
      {replyWith("<Software_name>a..b</Software_name><Process_name>...</Process_name>"), 1},
      {replyWith("<Software_name>.Zendrik</Software_name><Process_name>Vault.exe.</Process_name>"), 1},
      {replyWith("<Software_version>..</Software_version>"), 1},
  };
  for (const auto& c : borders) {
    SCOPED_TRACE(c.reply);
    services_.reply("/QueryDownloader", c.reply);
    zk::installer::CConfigure configuration(46, 1033, 102);
    configuration.GetDownloaderInfo();
    EXPECT_EQ(configuration.loadFromXML(), c.loaded);
  }
}

// The address list is not printed, only the single addresses it is built from. Whole lists of
// lines are compared, so the order, the leading blank and the labels' spelling are all fixed here.
TEST_F(ConfigServer, PrintContentWritesTheSourceAndEveryField) {
  const std::vector<std::string> fullReplyLines = {
      " Configure Load From XML! ",
      " [File ContentLength]: 5000000000",
      " [Downloader Id]: 47",
      " [SoftWare Id]: 105",
      " [Site Id]: 106",
      " [Language Id]: 1033",
      " [Software Name]: Zendrik Vault",
      " [Software Version]: 7.1.2",
      " [Remote Path]: http://dl.zendrik.example/vault/VaultSetup.exe",
      " [MD5 String]: 0123456789abcdef0123456789abcdef",
      " [Process Name]: Vault.exe",
      " [Install Url]: http://www.zendrik.example/vault/install",
      " [Banner Url]: http://www.zendrik.example/vault/banner.png",
      " [Licensefile Url]: http://www.zendrik.example/vault/licence.txt",
      " [Extra Download Url]: http://www.zendrik.example/vault/VaultSetup.exe",
      " [Cnet Download Url]: http://www.zendrik.example/vault/page.html",
      " [MD5 Extra String]: fedcba9876543210fedcba9876543210",
  };
  services_.reply("/QueryDownloader", kFullReply);
  zk::installer::CConfigure fromServer(46, 1033, 102);
  ASSERT_EQ(fromServer.load(noPackageRead()), 1);
  // Capturing begins after the load, so that the list holds the lines of printContent and nothing
  // logged while loading.
  captureLog();
  fromServer.printContent();
  EXPECT_EQ(loggedMessages(), fullReplyLines);

  // A configuration that never loaded prints its constructed values.
  const std::vector<std::string> nothingLines = {
      " Configure Load From Nothing! ",
      " [File ContentLength]: 0",
      " [Downloader Id]: 46",
      " [SoftWare Id]: 0",
      " [Site Id]: 102",
      " [Language Id]: 1033",
      " [Software Name]: ",
      " [Software Version]: ",
      " [Remote Path]: ",
      " [MD5 String]: ",
      " [Process Name]: ",
      " [Install Url]: ",
      " [Banner Url]: ",
      " [Licensefile Url]: ",
      " [Extra Download Url]: ",
      " [Cnet Download Url]: ",
      " [MD5 Extra String]: ",
  };
  zk::installer::CConfigure nothing(46, 1033, 102);
  // Starts a new capture; the lines of the first configuration must not be in the list compared
  // below.
  captureLog();
  // The heading follows the source: XML for the server, File for the package block and Nothing
  // before any load. Empty texts still get their line, so the number of lines is the same as for a
  // full configuration.
  nothing.printContent();
  EXPECT_EQ(loggedMessages(), nothingLines);
}

} // namespace
