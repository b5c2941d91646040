// The seam between fontloom's core and the system: the screen, the keys,
// the pause, and the destination's open, write and close.
#ifndef FONTLOOM_PLATFORM_H_
#define FONTLOOM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fontloom {

constexpr int kEndOfInput = -1;
// No byte followed within the short wait (a lone Escape key).
constexpr int kNoFollowingByte = -2;

class Platform {
 public:
  // Screen output; it is on the screen before the next read_byte or Pause.
  virtual void write_screen(std::string_view bytes) = 0;
  // The next byte of input (0 to 255), or kEndOfInput.
  virtual int read_byte() = 0;
  // The byte after an ESC, when it follows at once: on a terminal only
  // within a short wait, else kNoFollowingByte; elsewhere the next byte,
  // as read_byte gives it.
  virtual int read_following_byte() = 0;
  // Typed text is UTF-8 (the locale says so): line editing then works on
  // whole characters rather than bytes.
  virtual bool text_is_utf8() const = 0;
  // One fixed wait; reads no input.
  virtual void pause() = 0;

  // Opens a device or file by name for writing: a handle greater than 0, or
  // the system's error number negated.
  virtual int open_for_writing(std::string_view name) = 0;
  // True when every byte was handed to the system.
  virtual bool write_bytes(int handle, const std::uint8_t* bytes,
                           std::size_t count) = 0;
  virtual void close_handle(int handle) = 0;
  // Sends the file to print readied as index, whole, to handle; true when
  // every byte went out.
  virtual bool print_file(int handle, std::size_t index) = 0;

  // What the screen shows while a destination keeps the program waiting
  // (a printer that takes no byte, a command that does not end): the
  // status row's clearing and its text, in bytes.
  virtual void show_waits_with(std::string_view bytes,
                               std::string_view answer_bytes) = 0;
  // The screen is about to be drawn: raw mode for the keys. False when the
  // terminal cannot give it; the run is then to end.
  virtual bool begin_screen() = 0;
  // The screen is done with: the terminal is the user's again, and a wait
  // from here on (for a command, as the destination is closed at the end)
  // is said on the standard error.
  virtual void end_screen() = 0;

 protected:
  ~Platform() = default;
};

}  // namespace fontloom

#endif  // FONTLOOM_PLATFORM_H_
