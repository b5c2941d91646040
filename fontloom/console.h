// Screen and keyboard operations over the platform: texts, blocks, the
// screen rows, the pause, the status-row reports and key and line input.
#ifndef FONTLOOM_CONSOLE_H_
#define FONTLOOM_CONSOLE_H_

#include <array>
#include <cstddef>
#include <string_view>

#include "platform.h"
#include "text_blocks.h"

namespace fontloom {

// Up to 249 characters and the terminating NUL.
struct LineBuffer {
  static constexpr std::size_t kMaxLength = 249;
  std::array<char, kMaxLength + 1> chars{};
  std::size_t length = 0;
  std::string_view view() const { return {chars.data(), length}; }
};

// A key that a terminal sends as a control sequence (an arrow, a function
// or an editing key): one key, which no menu knows.
constexpr int kSequenceKey = 256;
// The screen the menus are laid out for.
constexpr std::size_t kScreenColumns = 80;

class Console {
 public:
  explicit Console(Platform& platform) : platform_(platform) {}

  // Writes text, each LF as CR LF.
  void put_text(std::string_view text);
  void show_block(Text name);
  // A full screen: cleared, the block from row 1, the prompt on row 13.
  void show_screen(Text screen, Text prompt);
  void clear_screen();
  void clear_prompt_row();
  void clear_status_row();
  void pause();
  // The status row cleared, the text, a pause, the status row cleared.
  void status_report(TextBlock text);
  void acknowledge() { status_report(text_block(Text::kAcknowledgement)); }
  void reject() { status_report(text_block(Text::kRejection)); }
  void report_send_error() { status_report(send_error_text); }
  // Has the platform show waiting_text on the status row while a
  // destination keeps the program waiting (answer_waiting_text while a
  // network printer is slow to answer); the report after the send
  // replaces it.
  void announce_waits();
  // The screen is done with.
  void end_screen();
  // One key, a to z folded to A to Z; kSequenceKey for a whole control
  // sequence; kEndOfInput once input has ended.
  int read_key();
  // The typed line, edited, without its Enter. False once input has ended,
  // and then the line is not to be used. An echo that ran on below the
  // status row is cleared with the status row next time.
  bool read_line(LineBuffer& line);

  // Input has ended: the program is to end without writing anything more.
  // The one place that knows it; every menu asks here.
  bool ended() const { return ended_; }

 private:
  void show_lines(TextBlock text);

  // A byte of input, or a control sequence as one key, or kEndOfInput.
  int read_input();
  int read_control_sequence();
  int take_byte();
  void end_input() { ended_ = true; }

  Platform& platform_;
  bool ended_ = false;
  int pending_byte_ = kNoFollowingByte;  // read after an ESC, not yet used
  std::size_t column_ = 0;  // of the cursor on its row, counted from 0
  std::size_t rows_below_status_ = 0;  // reached by the last line's echo
};

}  // namespace fontloom

#endif  // FONTLOOM_CONSOLE_H_
