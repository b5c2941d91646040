// One open device: a path (a device node, a FIFO or a regular file), a
// shell command fed on its standard input, a network printer's raw port,
// or the standard output. Every call that fails says why in *why (when why
// is not null); nothing is kept as a "last error".
#ifndef DEVICE_IO_DEVICE_H_
#define DEVICE_IO_DEVICE_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "device_io/command_process.h"
#include "device_io/descriptor.h"
#include "device_io/document_copy.h"
#include "device_io/network_connection.h"
#include "device_io/poll_wait.h"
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

class Device {
 public:
  Device() = default;
  // Closes and reaps what is left, without waiting for anything: Close is
  // the way to hand everything on and hear how it went.
  ~Device() { fd_.Reset(); }
  Device(Device&& other) noexcept = default;
  Device& operator=(Device&& other) noexcept = default;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  bool is_open() const { return fd_.is_open(); }
  int fd() const { return fd_.get(); }
  // The standard stream it writes (OpenStandardStream), or -1.
  int standard_stream() const { return is_open() ? standard_stream_ : -1; }

  // How the wait notices name this device: its name and its binding (empty
  // for a file named as it is). Seen in place: both must outlive it.
  void SetLabel(std::string_view name, std::string_view binding);
  // The screen its waits draw again when asked (none: nullptr); seen in
  // place, as its owner changes it.
  void SetScreenWake(const ScreenWake* wake) { wake_ = wake; }

  // Opened without blocking, so that a FIFO with no reader fails at once.
  bool OpenPath(const char* path, PathMode mode, Reason* why);
  // Starts "/bin/sh -c command", fed on its standard input, as
  // CommandProcess::Start does.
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
  // system's own copy, where both ends allow it: to a regular file not
  // open to append (copy_file_range), or to a pipe, a FIFO, a socket or a
  // terminal (sendfile).
  Copied CopyFrom(int in, Reason* why);
  // Where in its file the next write lands (DocumentTarget's).
  std::uint64_t OutputOffset();
  // A command that has already ended, without waiting for it. The reason
  // is how it ended; Close reports the same.
  bool Ended(Reason* why);
  // Closes; a command is waited for, a network printer is given the time
  // to take the last bytes, and a terminal (a serial port) to send what it
  // holds, for as long as it takes, with the notice when that takes a
  // while. False when the device did not take all it was given.
  bool Close(Reason* why);

 private:
  enum class Kind { kNone, kPath, kCommand, kSocket };

  WaitNotice Notice(WaitKind kind) const { return {name_, binding_, kind}; }
  // What was open goes; fd, of kind, is the device now.
  void Take(Kind kind, OwnedFd fd, bool polled);
  bool Fail(const Reason& reason, Reason* why);
  // Failed for good, for reason.
  bool Gone(const Reason& reason, Reason* why);
  // False, and why, for a write that failed with error, unsent bytes not
  // taken.
  bool WriteFailed(int error, std::size_t unsent, Reason* why);
  // False, and why, when a write now could not go anywhere.
  bool Ready(std::size_t count, Reason* why);
  bool CommandHasEnded();
  // Until a terminal's output queue is empty; false, and why, when it
  // fails (a port that has hung up).
  bool DrainTerminal(Reason& reason);
  ssize_t WriteOnce(const char* bytes, std::size_t count);
  bool WaitUntilWritable(std::size_t unsent, Reason* why);
  // The same, for a copy into a stream (StreamSide).
  static bool WaitUntilWritableFor(void* device, Reason* why);
  static void WriteFailedFor(void* device, int error, Reason* why);

  // In this order: a move closes the old descriptor before it lets the
  // old command go.
  Kind kind_ = Kind::kNone;
  OwnedFd fd_;
  CommandProcess command_;
  int standard_stream_ = -1;
  // Its writes never block: a wait is poll's, which sees how long it lasts.
  bool polled_ = false;
  bool regular_file_ = false;
  bool terminal_ = false;  // a path that is one: a serial port
  int drain_milliseconds_ = 0;
  bool gone_ = false;  // the command or the printer: failed for good
  Reason gone_reason_;
  std::string_view name_;
  std::string_view binding_;
  const ScreenWake* wake_ = nullptr;
};

// A device as the target of a document (document_copy.h), for
// SendDocument. (Nothing out of line: Device itself has no virtual
// functions, and so no type information for the tests' sanitizer to miss.)
class DeviceTarget final : public DocumentTarget {
 public:
  explicit DeviceTarget(Device& device) : device_(device) {}
  Copied CopyFrom(int in, Reason* why) override {
    return device_.CopyFrom(in, why);
  }
  bool Write(const void* bytes, std::size_t count, Reason* why) override {
    return device_.Write(bytes, count, why);
  }
  std::uint64_t OutputOffset() override { return device_.OutputOffset(); }

 private:
  Device& device_;
};

}  // namespace device_io

#endif  // DEVICE_IO_DEVICE_H_
