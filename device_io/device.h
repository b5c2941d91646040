// One open device: a path (a device node, a FIFO or a regular file), a
// shell command fed on its standard input, a network printer's raw port,
// or the standard output. Every call that fails says why in *why (when why
// is not null); nothing is kept as a "last error".
#ifndef DEVICE_IO_DEVICE_H_
#define DEVICE_IO_DEVICE_H_

#include <sys/types.h>

#include <cstddef>
#include <string_view>

#include "device_io/reason.h"
#include "device_io/wait_notice.h"

namespace device_io {

enum class PathMode {
  kAppend,          // an existing device or file, appended to
  kAppendOrCreate,  // created when missing, then appended to
  // Created, or emptied, then written at its end: two runs writing one
  // file leave one after the other, never a hole of NULs.
  kCreateOrTruncate,
};

// How long a network printer may take to accept the connection, and to
// close its side after ours is shut down at the end.
struct Timeouts {
  int connect_milliseconds = 10'000;
  int drain_milliseconds = 10'000;
};

class Device {
 public:
  Device() = default;
  // Closes and reaps what is left, without waiting for anything: Close is
  // the way to hand everything on and hear how it went.
  ~Device();
  Device(Device&& other) noexcept;
  Device& operator=(Device&& other) noexcept;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // The standard stream it writes (OpenStandardStream), or -1.
  int standard_stream() const { return standard_stream_; }

  // How the wait notices name this device: its name and its binding (empty
  // for a file named as it is). Seen in place: both must outlive it.
  void SetLabel(std::string_view name, std::string_view binding);

  // Opened without blocking, so that a FIFO with no reader fails at once.
  bool OpenPath(const char* path, PathMode mode, Reason* why);
  // Starts "/bin/sh -c command" in a process group of its own, so that
  // signals meant for the terminal's job leave it printing what it was
  // given. Blanks alone are no command. Where the system can watch the
  // command (a pidfd), the pipe's read end is kept, so that what the
  // command leaves unread is known.
  bool OpenCommand(const char* command, Reason* why);
  // "HOST", "HOST:PORT" or "[IPv6]:PORT"; the port defaults to 9100.
  bool OpenSocket(std::string_view host_and_port, Reason* why,
                  const Timeouts& timeouts = {});
  // A descriptor of our own for a standard stream: the output, or the
  // error.
  bool OpenStandardStream(int fd, Reason* why);

  // Hands every byte on, however many writes it takes, saying so when the
  // device keeps us waiting. With SIGPIPE ignored, as the programs have
  // it, a command that has stopped reading is a failed write. A command
  // that has ended, or a printer that has closed its side, fails the write
  // at once and for good: its reason stays the same.
  bool Write(const void* bytes, std::size_t count, Reason* why);
  // Sends what is left of the regular file open on in through the
  // system's own copy, where both ends allow it: to a regular file
  // (copy_file_range), or to a pipe, a FIFO, a socket or a terminal
  // (sendfile). kNotHere when they do not, before any byte went this way:
  // the file is then for reads and writes.
  enum class Copied { kAll, kNotHere, kFailed };
  Copied CopyFrom(int in, Reason* why);
  // A command that has already ended, without waiting for it. The reason
  // is how it ended; Close reports the same.
  bool Ended(Reason* why);
  // Closes; a command is waited for, and a network printer is given the
  // time to take the last bytes, with the notice when that takes a while.
  // False when the device did not take all it was given.
  bool Close(Reason* why);

 private:
  enum class Kind { kNone, kPath, kCommand, kSocket };

  WaitNotice Notice(WaitKind kind) const { return {name_, binding_, kind}; }
  bool Fail(const Reason& reason, Reason* why);
  // False, and why, for a write that failed with error, unsent bytes not
  // taken.
  bool WriteFailed(int error, std::size_t unsent, Reason* why);
  // False, and why, when a write now could not go anywhere.
  bool Ready(std::size_t count, Reason* why);
  Copied CopyToFile(int in, Reason* why);
  Copied SendToStream(int in, Reason* why);
  bool CommandHasEnded();
  void EndedReason(std::size_t unsent, Reason& reason) const;
  std::size_t UnreadByCommand() const;
  bool PrinterHasGone(Reason& reason);
  ssize_t WriteOnce(const char* bytes, std::size_t count);
  bool WaitUntilWritable(std::size_t unsent, Reason* why);
  bool WaitForCommand(Reason& reason);
  bool DrainSocket(Reason& reason);
  void Release();

  Kind kind_ = Kind::kNone;
  int fd_ = -1;
  int standard_stream_ = -1;
  // Its writes never block: a wait is poll's, which sees how long it lasts.
  bool polled_ = false;
  bool regular_file_ = false;
  pid_t command_ = -1;
  int command_reader_ = -1;  // the read end of the command's pipe, kept
  int command_watch_ = -1;   // a pidfd of the command
  bool command_ended_ = false;
  int command_status_ = 0;
  int drain_milliseconds_ = 0;
  bool gone_ = false;  // the command or the printer: failed for good
  Reason gone_reason_;
  std::string_view name_;
  std::string_view binding_;
};

// write(2) until all count bytes are out, through EINTR and short writes.
// Safe in a signal handler.
bool WriteFully(int fd, const void* bytes, std::size_t count, Reason* why);

}  // namespace device_io

#endif  // DEVICE_IO_DEVICE_H_
