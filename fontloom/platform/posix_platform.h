// fontloom's platform on a POSIX system: the screen is standard output, the
// keys standard input, the pause a sleep, and destinations are files (or a
// network printer, "socket://HOST[:PORT]") or the devices CON, PRN, LPT1-3,
// AUX, COM1-4 and NUL, each bound by a DEVICE_<NAME> variable to a path,
// "|command" or "socket://HOST[:PORT]". What fails is kept, one line per
// distinct failure, for the standard error once the terminal is restored.
#ifndef FONTLOOM_PLATFORM_POSIX_PLATFORM_H_
#define FONTLOOM_PLATFORM_POSIX_PLATFORM_H_

#include <unistd.h>

#include <span>

#include "device_io/binding.h"
#include "device_io/files_to_print.h"
#include "device_io/poll_wait.h"
#include "platform.h"
#include "platform/destination_slots.h"
#include "platform/failure_log.h"
#include "platform/screen_output.h"
#include "platform/screen_replay.h"

namespace fontloom {

class PosixPlatform final : public Platform {
 public:
  // How long the bytes of a key's sequence may take to follow its ESC on a
  // terminal; longer, and the ESC was the Escape key (curses' ESCDELAY).
  static constexpr int kEscapeDelayMilliseconds = 50;

  // With the screen, or a run without it, whose waits are said on the
  // standard error throughout and whose "-" names the standard output.
  enum class Mode { kScreen, kBatch };
  // start: the destination the run starts with, as the front end bound it;
  // seen in place.
  PosixPlatform(Mode mode, const device_io::BoundName& start);

  // Opens and checks each file to print before any destination, against
  // the destination the run starts with; says what is wrong with one on
  // the standard error.
  bool ready_files(std::span<const char* const> files);

  void write_screen(std::string_view bytes) override;
  int read_byte() override;
  int read_following_byte() override;
  bool text_is_utf8() const override { return utf8_; }
  void pause() override;
  int open_for_writing(std::string_view name) override;
  bool write_bytes(int handle, const std::uint8_t* bytes,
                   std::size_t count) override;
  void close_handle(int handle) override;
  bool print_file(int handle, std::size_t index) override;
  void show_waits_with(std::string_view bytes,
                       std::string_view answer_bytes) override;
  bool begin_screen() override;
  void end_screen() override;

  // The end of the run: the screen ended if it is not yet, and each
  // failure kept written to the standard error. Returns the exit status:
  // 1 when anything failed, else 0.
  int finish();
  // The printer's default path, when it was not there and nothing bound
  // it; else nullptr.
  const char* missing_printer() const {
    return destinations_.missing_printer();
  }

 private:
  // True when the screen was drawn again.
  bool redraw_if_asked();
  // The same, for the device library while a send or a command keeps the
  // screen waiting.
  static bool redraw_during_wait(void* platform);
  // Until the keys have a byte to read, or timeout_milliseconds (-1: no
  // limit) have gone by; false when the time ran out.
  bool wait_for_keys(int timeout_milliseconds);
  void keep_failure(std::string_view what, const device_io::Reason& why);

  Mode mode_;
  const device_io::BoundName& start_;
  bool keys_from_terminal_;
  bool utf8_;
  bool screen_ended_ = false;
  ScreenOutput output_{STDOUT_FILENO};
  ScreenReplay replay_;
  FailureLog failures_;
  DestinationSlots destinations_{failures_};
  // The screen, while it is up, for the waits of the destinations.
  device_io::ScreenWake screen_wake_;
  device_io::FilesToPrint files_;
};

}  // namespace fontloom

#endif  // FONTLOOM_PLATFORM_POSIX_PLATFORM_H_
