// What every handle made with the policy obeys, against real servers on
// loopback: it speaks only http and https, also when a server redirects it
// elsewhere, and it accepts a TLS peer only when the CA setting names its
// certificate and the certificate names the host asked for.
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

#include "net/easy.h"
#include "net/policy.h"
#include "net/string_list.h"
#include "platform/file_system.h"
#include "support/nginx_server.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace zk::net {
namespace {

using zk::test::NginxServer;
using zk::test::ScopedEnv;

const std::string kPage = "served over http\n";

size_t appendBody(char* data, size_t size, size_t nmemb, void* context) {
  static_cast<std::string*>(context)->append(data, size * nmemb);
  return size * nmemb;
}

struct Answer {
  CURLcode code;
  std::string body;
};

// One request to url as every user makes it, redirects followed; extra sets
// what the row needs beyond that.
Answer request(const std::string& url, const std::function<void(Easy&)>& extra = {}) {
  Answer answer{CURLE_OK, ""};
  Easy easy;
  CURLcode code = applyPolicy(easy, {2000, 5000});
  if (code == CURLE_OK) code = setAddress(easy, url);
  if (code == CURLE_OK) code = easy.set(CURLOPT_FOLLOWLOCATION, 1L);
  if (code == CURLE_OK) code = easy.set(CURLOPT_WRITEFUNCTION, appendBody);
  if (code == CURLE_OK) code = easy.set(CURLOPT_WRITEDATA, &answer.body);
  if (code == CURLE_OK && extra) extra(easy);
  answer.code = easy.perform();
  return answer;
}

// A folder nginx can serve: page.html, and a secret beside it that only a
// file:// address reaches.
struct Served {
  zk::test::TempDir www;
  std::string secret = www.file("secret.txt");
  Served() {
    EXPECT_TRUE(zk::platform::writeFileAtomically(www.file("page.html"), kPage));
    EXPECT_TRUE(zk::platform::writeFileAtomically(secret, "a local file nobody asked to upload\n"));
    ::chmod(www.file("page.html").c_str(), 0644);
  }
};

TEST(ProtocolPolicy, OnlyHttpAndHttpsAreSpokenAlsoAfterARedirect) {
  Served served;
  zk::test::NginxOptions options;
  options.extraLocations = "location = /to-file { return 302 file://" + served.secret +
                           "; }\n"
                           "location = /to-ftp { return 302 ftp://127.0.0.1:9/setup.exe; }\n"
                           "location = /to-dict { return 302 dict://127.0.0.1:9/setup; }\n"
                           "location = /to-page { return 302 /page.html; }\n";
  NginxServer server(served.www.path(), options);
  const struct {
    std::string address;
    CURLcode expected;
  } cases[] = {
      {"file://" + served.secret, CURLE_UNSUPPORTED_PROTOCOL},
      {"ftp://127.0.0.1:9/setup.exe", CURLE_UNSUPPORTED_PROTOCOL},
      {"dict://127.0.0.1:9/setup", CURLE_UNSUPPORTED_PROTOCOL},
      {"gopher://127.0.0.1:9/setup", CURLE_UNSUPPORTED_PROTOCOL},
      {"scp://127.0.0.1:9/setup", CURLE_UNSUPPORTED_PROTOCOL},
      {server.url("to-file"), CURLE_UNSUPPORTED_PROTOCOL},
      {server.url("to-ftp"), CURLE_UNSUPPORTED_PROTOCOL},
      {server.url("to-dict"), CURLE_UNSUPPORTED_PROTOCOL},
      // The same server and redirects work where they stay with http.
      {server.url("to-page"), CURLE_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    const Answer answer = request(c.address);
    EXPECT_EQ(answer.code, c.expected);
    if (c.expected == CURLE_OK) {
      EXPECT_EQ(answer.body, kPage);
    } else {
      EXPECT_EQ(answer.body.find("nobody asked"), std::string::npos) << "the local file was read";
    }
  }
}

TEST(TlsPolicy, APeerIsTrustedOnlyThroughTheNamedBundleAndForItsOwnName) {
  Served served;
  zk::test::NginxOptions options;
  options.https = true;
  NginxServer server(served.www.path(), options);
  const std::string port = std::to_string(server.port());
  // A name the certificate was not made for, at the same server.
  const std::string otherName = "zk-elsewhere.test";
  const struct {
    const char* name;
    std::string bundle; // ZK_CA_BUNDLE; empty: the system's store
    std::string url;
    CURLcode expected;
  } cases[] = {
      {"the system's store", "", server.url("page.html"), CURLE_PEER_FAILED_VERIFICATION},
      {"a bundle without the certificate", "/etc/ssl/certs/ca-certificates.crt", server.url("page.html"),
       CURLE_PEER_FAILED_VERIFICATION},
      {"the bundle naming it, another host name", server.caBundlePath(),
       "https://" + otherName + ":" + port + "/page.html", CURLE_PEER_FAILED_VERIFICATION},
      {"the bundle naming it", server.caBundlePath(), server.url("page.html"), CURLE_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv bundle("ZK_CA_BUNDLE", c.bundle);
    StringList resolve;
    ASSERT_TRUE(resolve.append((otherName + ":" + port + ":127.0.0.1").c_str()));
    const Answer answer = request(c.url, [&](Easy& easy) { easy.set(CURLOPT_RESOLVE, resolve.get()); });
    EXPECT_EQ(answer.code, c.expected);
    EXPECT_EQ(answer.body, c.expected == CURLE_OK ? kPage : "");
  }
}

} // namespace
} // namespace zk::net
