// fontloom's platform on a POSIX system: the screen is standard output, the
// keys standard input, the pause a sleep, and destinations are files (or a
// network printer, "socket://HOST[:PORT]") or the devices CON, PRN, LPT1-3,
// AUX, COM1-4 and NUL, each bound by a DEVICE_<NAME> variable to a path,
// "|command" or "socket://HOST[:PORT]". What fails is kept, one line per
// distinct failure, for the standard error once the terminal is restored.
#ifndef FONTLOOM_PLATFORM_POSIX_PLATFORM_H_
#define FONTLOOM_PLATFORM_POSIX_PLATFORM_H_

#include <array>

#include "device_io/device.h"
#include "platform.h"

namespace fontloom {

class PosixPlatform final : public Platform {
 public:
  // How long the bytes of a key's sequence may take to follow its ESC on a
  // terminal; longer, and the ESC was the Escape key (curses' ESCDELAY).
  static constexpr int kEscapeDelayMilliseconds = 50;

  PosixPlatform();

  void write_screen(std::string_view bytes) override;
  int read_byte() override;
  int read_following_byte() override;
  bool text_is_utf8() const override { return utf8_; }
  void pause() override;
  int open_for_writing(std::string_view name) override;
  bool write_bytes(int handle, const std::uint8_t* bytes,
                   std::size_t count) override;
  void close_handle(int handle) override;

  void flush_screen();
  // Writes each failure kept, one line each, to the standard error; false
  // when nothing failed.
  bool report_failures() const;

 private:
  // An open destination and how its failures are to be named.
  struct OpenDestination {
    device_io::Device device;
    std::array<char, 256> name;    // the device's name, or the file's
    const char* target = nullptr;  // a device's binding; null for a file
  };
  struct FailureLine {
    std::array<char, 1024> text;
    std::size_t size = 0;
  };

  OpenDestination* find_destination(int handle);
  // What is on the screen, kept to be drawn again after a stop.
  void remember(std::string_view bytes);
  void redraw_if_resumed();
  void keep_failure(std::string_view name, const char* target,
                    const device_io::Reason& why);

  bool keys_from_terminal_;
  bool utf8_;
  // The buffers are filled before they are read, so they are left as they
  // come: clearing them would cost every run more than all else it does.
  std::array<char, 4096> screen_;
  std::size_t screen_count_ = 0;
  // Written since the last clear of the screen: the full screen, then the
  // status row's reports, each of which starts with the status row's
  // clearing and leaves it cleared. When it fills up, the reports that are
  // over go, and the screen as it stands stays.
  std::array<char, 8192> replay_;
  std::size_t replay_count_ = 0;
  static constexpr std::size_t kNoReport = static_cast<std::size_t>(-1);
  std::size_t first_report_ = kNoReport;
  std::size_t last_report_ = kNoReport;
  std::array<OpenDestination, 4> destinations_;
  std::array<FailureLine, 16> failures_;
  std::size_t failure_count_ = 0;
};

}  // namespace fontloom

#endif  // FONTLOOM_PLATFORM_POSIX_PLATFORM_H_
