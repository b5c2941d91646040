// fontloom's platform on a POSIX system: the screen is standard output, the
// keys standard input, the pause a sleep, and destinations are files or
// the devices CON, PRN, LPT1-3, AUX, COM1-4 and NUL, each bound by a
// DEVICE_<NAME> variable to a path or to "|command".
#ifndef FONTLOOM_PLATFORM_POSIX_PLATFORM_H_
#define FONTLOOM_PLATFORM_POSIX_PLATFORM_H_

#include <sys/types.h>

#include <array>

#include "platform.h"

namespace fontloom {

class PosixPlatform final : public Platform {
 public:
  void WriteScreen(std::string_view bytes) override;
  int ReadByte() override;
  void Pause() override;
  int Open(std::string_view name) override;
  bool Write(int handle, const std::uint8_t* bytes, std::size_t count) override;
  void Close(int handle) override;

  void FlushScreen();

 private:
  int OpenCommand(const char* command);

  std::array<char, 4096> screen_{};
  std::size_t screenCount_ = 0;
  struct Command {
    int fd = -1;
    pid_t pid = -1;
  };
  std::array<Command, 4> commands_{};  // pipe destinations still open
};

}  // namespace fontloom

#endif  // FONTLOOM_PLATFORM_POSIX_PLATFORM_H_
