// The screen's output, gathered and handed to the terminal in whole
// writes: before the program waits for a key, pauses or sends, and when
// the buffer is full.
#ifndef FONTLOOM_PLATFORM_SCREEN_OUTPUT_H_
#define FONTLOOM_PLATFORM_SCREEN_OUTPUT_H_

#include <array>
#include <cstddef>
#include <string_view>

namespace fontloom {

class ScreenOutput {
 public:
  explicit ScreenOutput(int fd) : fd_(fd) {}

  void write(std::string_view bytes);
  // Hands on what is gathered; nothing can be done about a screen that is
  // gone.
  void flush();
  // Forgets what is gathered: it is about to be drawn another way.
  void discard() { count_ = 0; }
  int fd() const { return fd_; }

 private:
  int fd_;
  // Filled before it is read, so it is left as it comes: clearing it
  // would cost every run more than all else it does.
  std::array<char, 4096> buffer_;
  std::size_t count_ = 0;
};

}  // namespace fontloom

#endif  // FONTLOOM_PLATFORM_SCREEN_OUTPUT_H_
