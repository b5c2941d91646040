// A shell command a device feeds on its standard input: a child process
// (child_process.h) started in a process group of its own, watched, and
// waited for at the end, with the reason it gives for how it ended.
#ifndef DEVICE_IO_COMMAND_PROCESS_H_
#define DEVICE_IO_COMMAND_PROCESS_H_

#include <cstddef>
#include <utility>

#include "device_io/child_process.h"
#include "device_io/descriptor.h"
#include "device_io/poll_wait.h"
#include "device_io/reason.h"
#include "device_io/wait_notice.h"

namespace device_io {

class CommandProcess {
 public:
  CommandProcess() = default;
  // Reaps it if it has ended, without waiting: it runs on otherwise,
  // printing what it was given.
  ~CommandProcess() { Forget(); }
  CommandProcess(CommandProcess&& other) noexcept { *this = std::move(other); }
  CommandProcess& operator=(CommandProcess&& other) noexcept;
  CommandProcess(const CommandProcess&) = delete;
  CommandProcess& operator=(const CommandProcess&) = delete;

  // Starts "/bin/sh -c command" in a process group of its own, so that
  // signals meant for the terminal's job leave it printing what it was
  // given; *input is the write end of its standard input. Blanks alone
  // are no command. Where the system can watch the command (a pidfd), the
  // pipe's read end is kept, so that what the command leaves unread is
  // known. A command it held before goes once the new one runs.
  bool Start(const char* command, OwnedFd& input, Reason* why);
  bool started() const { return child_.started(); }
  // Readable once it has ended, or -1 where the system cannot watch it.
  int watch_fd() const { return child_.watch_fd(); }

  // Whether it has ended, without waiting for it.
  bool HasEnded(const ScreenWake* wake);
  // Waits for its end, saying so when that takes a while; false, and why,
  // when it could not be waited for.
  bool Wait(const WaitNotice& notice, const ScreenWake* wake, Reason& reason);
  // Whether it ended badly: a status other than 0, or bytes left unread.
  bool EndedBadly() const;
  // How it ended, unsent bytes of ours not taken: its status, or the
  // bytes it did not read ("command ended without taking N bytes").
  void EndedReason(std::size_t unsent, Reason& reason) const;

 private:
  // Off the list of commands an ending signal is passed on to; the child
  // itself goes with child_.
  void Forget();

  ChildProcess child_;
};

}  // namespace device_io

#endif  // DEVICE_IO_COMMAND_PROCESS_H_
