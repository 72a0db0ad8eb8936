#include "platform/unique_fd.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using zk::platform::UniqueFd;

bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

// A fresh descriptor on /dev/null, numbered high so that nothing else in the
// test program gets its number once it is closed.
int openNull() {
  const int low = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int high = ::fcntl(low, F_DUPFD_CLOEXEC, 900);
  ::close(low);
  return high;
}

TEST(UniqueFd, ClosesWhatItHoldsWhenItGoesOrIsReplaced) {
  const int first = openNull();
  const int second = openNull();
  ASSERT_TRUE(isOpen(first));
  ASSERT_TRUE(isOpen(second));
  {
    UniqueFd fd(first);
    fd.reset(second);
    EXPECT_FALSE(isOpen(first));
    EXPECT_TRUE(isOpen(second));
  }
  EXPECT_FALSE(isOpen(second));
}

TEST(UniqueFd, MovingHandsOwnershipOverOnce) {
  const int number = openNull();
  UniqueFd target(openNull());
  const int replaced = target.get();
  {
    UniqueFd source(number);
    target = std::move(source);
    EXPECT_FALSE(source.valid());
    EXPECT_FALSE(isOpen(replaced));
  }
  EXPECT_TRUE(isOpen(number)) << "the moved-from owner closed it";
  EXPECT_EQ(target.get(), number);
}

TEST(UniqueFd, ReleaseLeavesTheDescriptorOpen) {
  int number = -1;
  {
    UniqueFd fd(openNull());
    number = fd.release();
    EXPECT_FALSE(fd.valid());
  }
  EXPECT_TRUE(isOpen(number));
  ::close(number);
}

TEST(UniqueFd, CloseReportsTheResultAndTheDestructorKeepsErrno) {
  UniqueFd open(openNull());
  EXPECT_TRUE(open.close());
  EXPECT_FALSE(open.valid());

  // A number that is no longer open makes close fail with EBADF.
  const int gone = openNull();
  ::close(gone);
  EXPECT_FALSE(UniqueFd(gone).close());
  EXPECT_EQ(errno, EBADF);

  errno = ENOSPC;
  { UniqueFd failing(gone); }
  EXPECT_EQ(errno, ENOSPC) << "the clean-up replaced the caller's error";
}

} // namespace
