// One open device: a path (a device node, a FIFO or a regular file), a
// shell command fed on its standard input, or a network printer's raw
// port. Every call that fails says why in *why (when why is not null);
// nothing is kept as a "last error".
#ifndef DEVICE_IO_DEVICE_H_
#define DEVICE_IO_DEVICE_H_

#include <sys/types.h>

#include <cstddef>
#include <string_view>

#include "device_io/reason.h"

namespace device_io {

enum class PathMode {
  kAppend,           // an existing device or file, appended to
  kAppendOrCreate,   // created when missing, then appended to
  kCreateOrTruncate  // created, or emptied when it exists
};

// How long a network printer may take to accept the connection, and to
// close its side after ours is shut down at the end.
struct Timeouts {
  int connect_milliseconds = 10'000;
  int drain_milliseconds = 10'000;
};

inline constexpr std::string_view kSocketPrefix = "socket://";
inline constexpr const char* kDefaultSocketPort = "9100";  // AppSocket

class Device {
 public:
  Device() = default;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // Opened without blocking, so that a FIFO with no reader fails at once;
  // the writes then block as usual.
  bool OpenPath(const char* path, PathMode mode, Reason* why);
  // Starts "/bin/sh -c command" in a process group of its own, so that
  // signals meant for the terminal's job leave it printing what it was
  // given. Blanks alone are no command.
  bool OpenCommand(const char* command, Reason* why);
  // "HOST", "HOST:PORT" or "[IPv6]:PORT"; the port defaults to 9100.
  bool OpenSocket(std::string_view host_and_port, Reason* why,
                  const Timeouts& timeouts = {});
  // A descriptor of our own for the standard output.
  bool OpenStandardOutput(Reason* why);

  // Hands every byte on, however many writes it takes. With SIGPIPE
  // ignored, as the programs have it, a command that has stopped reading is
  // a failed write.
  bool Write(const void* bytes, std::size_t count, Reason* why);
  // A command that has already ended, without waiting for it. The reason
  // is its exit status; Close reports the same.
  bool Ended(Reason* why);
  // Closes; a command is waited for, and a network printer is given the
  // time to take the last bytes. False when the device did not take all
  // it was given.
  bool Close(Reason* why);

 private:
  enum class Kind { kNone, kPath, kCommand, kSocket };

  Kind kind_ = Kind::kNone;
  int fd_ = -1;
  pid_t command_ = -1;
  bool command_ended_ = false;
  int command_status_ = 0;
  int drain_milliseconds_ = 0;
};

// write(2) until all count bytes are out, through EINTR and short writes.
bool WriteFully(int fd, const void* bytes, std::size_t count, Reason* why);

// Host and port of "HOST[:PORT]"; false when there is no host.
struct SocketAddress {
  std::string_view host;
  std::string_view port;
};
bool ParseSocketAddress(std::string_view text, SocketAddress& address);

}  // namespace device_io

#endif  // DEVICE_IO_DEVICE_H_
