#include "device_io/descriptor.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>

namespace device_io {
namespace {

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) >= 0; }

TEST(OwnedFdTest, ClosedOnceByItsLastHolder) {
  int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  {
    OwnedFd first(fd);
    OwnedFd second(std::move(first));
    EXPECT_FALSE(first.is_open());
    EXPECT_EQ(second.get(), fd);
    OwnedFd third;
    third = std::move(second);
    third = std::move(third);  // itself: still its own
    EXPECT_EQ(third.get(), fd);
    EXPECT_TRUE(IsOpen(fd));
  }
  EXPECT_FALSE(IsOpen(fd));

  // Taking another closes the one it held; handing one on closes nothing.
  int a = open("/dev/null", O_WRONLY | O_CLOEXEC);
  int b = open("/dev/null", O_WRONLY | O_CLOEXEC);
  OwnedFd held(a);
  held.Reset(b);
  EXPECT_FALSE(IsOpen(a));
  int handed = held.Release();
  EXPECT_EQ(handed, b);
  EXPECT_FALSE(held.is_open());
  EXPECT_TRUE(IsOpen(b));
  close(b);
}

TEST(OwnedFdTest, CloseSaysCloseOwnError) {
  OwnedFd none;
  EXPECT_EQ(none.Close(), 0);
  OwnedFd fine(open("/dev/null", O_WRONLY | O_CLOEXEC));
  int fd = fine.get();
  EXPECT_EQ(fine.Close(), 0);
  EXPECT_FALSE(fine.is_open());
  EXPECT_FALSE(IsOpen(fd));
  // One closed behind its back: the error is told, and it is not ours.
  int other = open("/dev/null", O_WRONLY | O_CLOEXEC);
  OwnedFd stale(other);
  close(other);
  EXPECT_EQ(stale.Close(), EBADF);
  EXPECT_FALSE(stale.is_open());
}

}  // namespace
}  // namespace device_io
