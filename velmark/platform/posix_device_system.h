// velmark's devices on a POSIX system. A device name such as "lpt1:" is
// bound by the variable DEVICE_LPT1 to a path (a device node, or a regular
// file that is appended to) or to "|command", whose standard input then
// receives the bytes. Unset, con is /dev/tty and lpt1 /dev/lp0.
#ifndef VELMARK_PLATFORM_POSIX_DEVICE_SYSTEM_H_
#define VELMARK_PLATFORM_POSIX_DEVICE_SYSTEM_H_

#include <sys/types.h>

#include <array>

#include "device_system.h"

namespace velmark {

class PosixDeviceSystem final : public DeviceSystem {
 public:
  PosixDeviceSystem(int argc, char** argv) : argc_(argc), argv_(argv) {}

  Handle Open(std::string_view name) override;
  bool Write(Handle handle, const std::uint8_t* bytes,
             std::size_t count) override;
  bool Close(Handle handle) override;
  void ExplainFailure(std::string_view name) override;
  bool TakeCommandText(CommandText& text) override;
  void WriteStandardOutput(std::string_view text) override;

 private:
  struct OpenDevice {
    int fd = -1;
    pid_t command = -1;  // the pipe command's process, or -1
  };

  int argc_;
  char** argv_;
  std::array<OpenDevice, 4> devices_{};
  // Why the last operation failed: an errno, or else a pipe command's wait
  // status.
  int lastErrno_ = 0;
  int lastWaitStatus_ = 0;
};

}  // namespace velmark

#endif  // VELMARK_PLATFORM_POSIX_DEVICE_SYSTEM_H_
