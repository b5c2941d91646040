#include "device_io/descriptor.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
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

// A pipe that does not block, and a wait that reads what is in it, up to
// a limit: then it says the write will never go on.
struct Drained {
  int reader;
  std::string taken;
  std::size_t limit;
  int waits = 0;
};
bool TakeWhatIsThere(void* owner, Reason* why) {
  Drained& drained = *static_cast<Drained*>(owner);
  ++drained.waits;
  if (drained.taken.size() >= drained.limit) {
    SetText(why, "no more");
    return false;
  }
  char buffer[65536];
  ssize_t got = read(drained.reader, buffer, sizeof buffer);
  if (got > 0) drained.taken.append(buffer, static_cast<std::size_t>(got));
  return true;
}

TEST(WriteFullyTest, ADescriptorThatDoesNotBlockWaitsUntilItTakesMore) {
  std::string bytes(1 << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(i * 7 % 251);
  for (std::size_t limit : {bytes.size(), std::size_t{100000}}) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    OwnedFd reader(ends[0]), writer(ends[1]);
    Drained drained{reader.get(), "", limit};
    WritableWait wait{TakeWhatIsThere, &drained};
    Reason why;
    bool whole =
        WriteFully(writer.get(), bytes.data(), bytes.size(), &why, &wait);
    // The rest, from the pipe.
    writer.Reset();
    ASSERT_EQ(fcntl(reader.get(), F_SETFL, 0), 0);
    char buffer[65536];
    for (ssize_t got; (got = read(reader.get(), buffer, sizeof buffer)) > 0;)
      drained.taken.append(buffer, static_cast<std::size_t>(got));
    EXPECT_GT(drained.waits, 0);
    if (limit == bytes.size()) {
      EXPECT_TRUE(whole) << why.view();
      EXPECT_TRUE(drained.taken == bytes);
    } else {
      EXPECT_FALSE(whole);
      EXPECT_EQ(why.view(), "no more");
      EXPECT_EQ(drained.taken, bytes.substr(0, drained.taken.size()));
    }
  }
  // Without a wait, EAGAIN is the write's failure.
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
  OwnedFd reader(ends[0]), writer(ends[1]);
  Reason why;
  EXPECT_FALSE(WriteFully(writer.get(), bytes.data(), bytes.size(), &why));
  EXPECT_EQ(why.error(), EAGAIN);
}

}  // namespace
}  // namespace device_io
