#include "platform/single_instance.h"

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/special_folders.h"
#include "platform/unique_fd.h"
#include "support/scoped_env.h"
#include "support/scoped_seam.h"
#include "support/temp_dir.h"

namespace {

using zk::platform::SingleInstance;
using zk::platform::UniqueFd;
using zk::test::TempDir;

// A stream socket connected to path, or an invalid one.
UniqueFd connectTo(const std::string& path) {
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) fd.reset();
  return fd;
}

// The files a first instance killed with SIGKILL leaves: an unlocked lock file
// and a socket file nobody listens on.
void leaveStaleFiles(const SingleInstance& instance) {
  UniqueFd lock(::open(instance.lockPath().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
  ASSERT_TRUE(lock.valid());
  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  instance.socketPath().copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(socket.get(), 1), 0);
  socket.reset();
  struct stat info {};
  ASSERT_EQ(::stat(instance.socketPath().c_str(), &info), 0);
  ASSERT_TRUE(S_ISSOCK(info.st_mode));
}

TEST(SingleInstance, FirstStartAnswersThePresentRequestsOfLaterStarts) {
  const TempDir dir;
  std::atomic<int> presented{0};
  auto first = std::make_unique<SingleInstance>(dir.path());
  first->setOnPresent([&] { ++presented; });
  ASSERT_TRUE(first->acquire());
  ASSERT_TRUE(first->serving());

  {
    SingleInstance second(dir.path());
    EXPECT_FALSE(second.acquire());
    // The answer comes after the handler ran.
    EXPECT_TRUE(second.requestPresent());
    EXPECT_EQ(presented, 1);
  }
  // A refused start that has ended took nothing away from the first.
  SingleInstance third(dir.path());
  EXPECT_FALSE(third.acquire());
  EXPECT_TRUE(third.requestPresent());
  EXPECT_EQ(presented, 2);

  // A client that connects and says nothing neither runs the handler nor
  // holds up the end of the first.
  const UniqueFd silent = connectTo(first->socketPath());
  EXPECT_TRUE(silent.valid());
  const std::string socketPath = first->socketPath();
  first.reset();
  EXPECT_EQ(presented, 2);
  EXPECT_FALSE(zk::platform::fileExists(socketPath));

  SingleInstance next(dir.path());
  EXPECT_TRUE(next.acquire());
  EXPECT_TRUE(next.serving());
}

TEST(SingleInstance, FilesLeftByAKilledFirstStartDoNotBlockTheNext) {
  const TempDir dir;
  SingleInstance first(dir.path());
  leaveStaleFiles(first);

  {
    // Nobody answers on the stale socket; retry quickly through a fast clock.
    zk::platform::SteadyClock fast(1000);
    const zk::test::ScopedClock fastInstalled(fast);
    SingleInstance early(dir.path());
    EXPECT_FALSE(early.requestPresent());
  }

  std::atomic<int> presented{0};
  first.setOnPresent([&] { ++presented; });
  ASSERT_TRUE(first.acquire());
  ASSERT_TRUE(first.serving());
  SingleInstance second(dir.path());
  EXPECT_FALSE(second.acquire());
  EXPECT_TRUE(second.requestPresent());
  EXPECT_EQ(presented, 1);
}

TEST(SingleInstance, FilesLiveInTheUsersRuntimeFolderElseTheTemporaryFolder) {
  const TempDir dir;
  const std::string temp = zk::platform::tempFolder();
  const struct {
    std::optional<std::string> runtime;
    std::string folder;
  } cases[] = {
      {dir.path(), dir.path() + "/"}, {dir.path() + "/", dir.path() + "/"}, {dir.file("missing"), temp}, {"", temp},
      {std::nullopt, temp},
  };
  for (const auto& c : cases) {
    const zk::test::ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
    EXPECT_EQ(SingleInstance::defaultFolder(), c.folder) << c.runtime.value_or("(unset)");
  }
  EXPECT_EQ(SingleInstance(dir.path()).lockPath(), dir.path() + "/ZENDRIK_UI_Frame.lock");
}

// Another user's lock file of the same name, held, does not stop this user's
// start: in the shared temporary folder anybody can make one.
TEST(SingleInstance, AnotherUsersLockFileDoesNotCount) {
  const TempDir dir;
  SingleInstance instance(dir.path());
  UniqueFd foreign(::open(instance.lockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  ASSERT_TRUE(foreign.valid());
  if (::fchown(foreign.get(), 65534, 65534) != 0) GTEST_SKIP() << "giving a file to another user needs root";
  ASSERT_EQ(::flock(foreign.get(), LOCK_EX | LOCK_NB), 0);
  EXPECT_TRUE(instance.acquire());

  // The user's own lock file, held, still means a running first start.
  foreign.reset();
  ASSERT_EQ(::unlink(instance.lockPath().c_str()), 0);
  UniqueFd own(::open(instance.lockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  ASSERT_EQ(::flock(own.get(), LOCK_EX | LOCK_NB), 0);
  SingleInstance second(dir.path());
  EXPECT_FALSE(second.acquire());
}

} // namespace
