// Addresses reach the engine from outside (the configuration, a web page, a
// Location header). Whatever they name, its requests speak only http and
// https: no address makes the engine read a local file or talk another
// protocol.
#include <gtest/gtest.h>

#include "download_run.h"
#include "engine/libcurl_tool.h"
#include "platform/file_system.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace zk::engine {
namespace {

TEST(RequestProtocols, OnlyHttpAndHttpsAreSpoken) {
  zk::test::TempDir dir;
  const std::string secret = "a local file nobody asked to upload\n";
  ASSERT_TRUE(zk::platform::writeFileAtomically(dir.file("secret.txt"), secret));
  const std::string addresses[] = {"file://" + dir.file("secret.txt"), "ftp://127.0.0.1:9/setup.exe",
                                   "dict://127.0.0.1:9/setup"};
  for (const std::string& address : addresses) {
    SCOPED_TRACE(address);
    std::string header;
    EXPECT_EQ(CLibcurlTool().getHttpHeader(address, header), CURLE_UNSUPPORTED_PROTOCOL);
    std::string page;
    EXPECT_EQ(CLibcurlTool().sendRequest(address, 0, 200000, false, page), CURLE_UNSUPPORTED_PROTOCOL);
    EXPECT_EQ(page, "");
    const auto outcome = zk::test::runDownload(address, dir.file("copy"));
    EXPECT_EQ(outcome.init, EC_GET_CONTENT_LENGTH_FAIL);
    EXPECT_LE(zk::test::fileSize(dir.file("copy")), 0);
  }
}

} // namespace

} // namespace zk::engine
