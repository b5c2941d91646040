// The waits of the device code: poll(2) with a deadline, the stall notice
// once a wait has lasted, and the screen of a program that may have to be
// drawn again meanwhile.
#ifndef DEVICE_IO_POLL_WAIT_H_
#define DEVICE_IO_POLL_WAIT_H_

#include <poll.h>

#include "device_io/wait_notice.h"

namespace device_io {

// A program whose screen may have to be drawn again (after a stop, or a
// resize) while a device keeps it waiting hands one in: once fd is
// readable, or a signal cuts the wait short, redraw(context) is called,
// and when it drew, a notice the wait has shown is shown again after it.
// redraw must empty fd, or the wait would wake at once again. Called in
// the program, never in a handler; without redraw, nothing is watched.
struct ScreenWake {
  int fd = -1;
  bool (*redraw)(void* context) = nullptr;
  void* context = nullptr;
};

inline constexpr long long kNoDeadline = -1;

// CLOCK_MONOTONIC, in milliseconds.
long long NowMilliseconds();
// A deadline that has passed leaves 0: a timeout, never poll's endless -1.
int MillisecondsLeft(long long deadline);

// poll(2) until one of fds (at most 3) is ready or the deadline
// (kNoDeadline: none): the number ready, 0 when the time is up, -1 on an
// error (EINVAL for more fds). A signal goes on waiting for the time that
// is left. A screen to be drawn again meanwhile is drawn, with the notice
// shown (when there is one) after it.
int PollUntil(pollfd* fds, nfds_t count, long long deadline,
              const ScreenWake* wake = nullptr,
              const WaitNotice* shown = nullptr);

// The same, saying the notice once the wait has lasted kStallMilliseconds
// (from started, when the wait began earlier).
int PollWithNotice(pollfd* fds, nfds_t count, long long deadline,
                   const WaitNotice& notice, const ScreenWake* wake,
                   long long started = -1);

}  // namespace device_io

#endif  // DEVICE_IO_POLL_WAIT_H_
