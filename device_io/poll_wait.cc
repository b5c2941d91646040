/*
 * Waits on a few descriptors by an absolute monotonic deadline. PollUntil loops over poll with a
 * private copy of the caller's entries plus the screen's wake-up, and PollWithNotice splits one
 * wait in two around the moment the notice is due.
 */
#include "device_io/poll_wait.h"

#include <errno.h>
#include <time.h>

#include <algorithm>
#include <array>

namespace device_io {

long long NowMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

int MillisecondsLeft(long long deadline) {
  long long left = deadline - NowMilliseconds();
  return left < 0 ? 0 : static_cast<int>(left);
}

int PollUntil(pollfd* fds, nfds_t count, long long deadline,
              const ScreenWake* wake, const WaitNotice* shown) {
  std::array<pollfd, 4> watched{};
  // One of the four slots is kept for the wake-up, so a count of 3 passes and 4 is refused.
  if (count >= watched.size()) {
    errno = EINVAL;
    return -1;
  }
  bool redraws = wake != nullptr && wake->redraw != nullptr;
  for (;;) {
    std::copy_n(fds, count, watched.begin());
    // poll skips a negative descriptor and reports no events for it.
    watched[count] = {redraws ? wake->fd : -1, POLLIN, 0};
    // Worked out afresh each round, so interruptions don't lengthen the wait: with deadline 1050,
    // a wake-up at 1020 leaves 30.
    int timeout = deadline == kNoDeadline ? -1 : MillisecondsLeft(deadline);
    int result = poll(watched.data(), count + 1, timeout);
    if (result < 0 && errno != EINTR) return result;
    bool woken = result < 0 || watched[count].revents != 0;
    int ready = 0;
    for (nfds_t i = 0; i < count; ++i) {
      fds[i].revents = watched[i].revents;
      if (fds[i].revents != 0) ++ready;
    }
    // A wake-up alone makes result 1 but ready 0, so the loop goes on.
    if (ready > 0 || result == 0) return ready;
    if (woken && redraws && wake->redraw(wake->context) && shown != nullptr)
      shown->Say();
  }
}

int PollWithNotice(pollfd* fds, nfds_t count, long long deadline,
                   const WaitNotice& notice, const ScreenWake* wake,
                   long long started) {
  long long stall =
      (started < 0 ? NowMilliseconds() : started) + kStallMilliseconds;
  if (notice.wanted() && (deadline == kNoDeadline || stall < deadline)) {
    if (stall > NowMilliseconds()) {
      // No notice is passed here, since a redraw before the stall has none to repeat.
      int result = PollUntil(fds, count, stall, wake);
      if (result != 0) return result;
    }
    notice.Say();
    return PollUntil(fds, count, deadline, wake, &notice);
  }
  return PollUntil(fds, count, deadline, wake);
}

}  // namespace device_io
