#include "device_io/poll_wait.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <string>

#include "device_io/descriptor.h"
#include "testing/program_run.h"

namespace device_io {
namespace {

// A pipe, both ends ours.
struct Pipe {
  Pipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
      read_end.Reset(ends[0]);
      write_end.Reset(ends[1]);
    }
  }
  OwnedFd read_end, write_end;
};

// A screen that counts its redraws; drawing empties its wake-up.
struct CountingScreen {
  Pipe wake;
  int redraws = 0;
  bool draws = true;
  ScreenWake hook() {
    return {
        wake.read_end.get(),
        [](void* screen) {
          auto* self = static_cast<CountingScreen*>(screen);
          char drained[16];
          while (read(self->wake.read_end.get(), drained, sizeof drained) > 0) {
          }
          ++self->redraws;
          return self->draws;
        },
        this};
  }
};

TEST(PollWaitTest, ReadyDeadlineAndTooMany) {
  Pipe data;
  pollfd readable{data.read_end.get(), POLLIN, 0};
  // Nothing there, and the deadline passed: 0 at once, never a wait.
  EXPECT_EQ(PollUntil(&readable, 1, NowMilliseconds() - 5), 0);
  EXPECT_EQ(MillisecondsLeft(NowMilliseconds() - 5), 0);
  ASSERT_EQ(write(data.write_end.get(), "x", 1), 1);
  EXPECT_EQ(PollUntil(&readable, 1, kNoDeadline), 1);
  EXPECT_NE(readable.revents & POLLIN, 0);
  // Room for three and the wake-up.
  std::array<pollfd, 4> four{};
  for (pollfd& fd : four) fd = {data.read_end.get(), POLLIN, 0};
  errno = 0;
  EXPECT_EQ(PollUntil(four.data(), four.size(), kNoDeadline), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(PollUntil(four.data(), 3, kNoDeadline), 3);
}

TEST(PollWaitTest, WakeUpDrawsTheScreenThenTheNoticeAndTheWaitGoesOn) {
  // Where the notice is shown again: only after a redraw that drew.
  for (bool draws : {true, false}) {
    std::string said =
        printer_testing::in_child_process([draws]() -> std::string {
          Pipe shown;
          SayWaitsOnScreen(shown.write_end.get(), "<notice>", "<answer>");
          WaitNotice notice("PRN", "", WaitKind::kData);
          CountingScreen screen;
          screen.draws = draws;
          ScreenWake hook = screen.hook();
          Pipe data;
          pollfd readable{data.read_end.get(), POLLIN, 0};
          // Woken with no data: drawn, and the wait goes on to its deadline.
          if (write(screen.wake.write_end.get(), "w", 1) != 1) return "no wake";
          int ready =
              PollUntil(&readable, 1, NowMilliseconds() + 50, &hook, &notice);
          // A hook without redraw is none: its descriptor is not watched.
          ScreenWake none{screen.wake.read_end.get(), nullptr, nullptr};
          if (write(screen.wake.write_end.get(), "w", 1) != 1) return "no wake";
          int ready_without =
              PollUntil(&readable, 1, NowMilliseconds() + 50, &none, &notice);
          char text[64] = {};
          ssize_t got = read(shown.read_end.get(), text, sizeof text - 1);
          return std::to_string(ready) + " " + std::to_string(ready_without) +
                 " " + std::to_string(screen.redraws) + " " +
                 (got > 0 ? std::string(text) : "");
        });
    EXPECT_EQ(said, draws ? "0 0 1 <notice>" : "0 0 1 ") << draws;
  }
}

}  // namespace
}  // namespace device_io
