#include "console.h"

#include <cstdio>

#include "ascii_case.h"
#include "characters.h"
#include "screen_codes.h"

namespace fontloom {
namespace {

constexpr int kBackspace = 8;
constexpr int kDelete = 127;
constexpr int kKillLine = 21;  // Ctrl-U
constexpr int kCarriageReturn = 13;
constexpr int kLineFeed = 10;
constexpr int kEscape = 27;
// ESC [ starts a control sequence (CSI), ESC O a single shift (SS3).
constexpr int kControlSequenceIntroducer = '[';
constexpr int kSingleShiftThree = 'O';

}  // namespace

void Console::put_text(std::string_view text) {
  for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;) {
    platform_.write_screen({text.data(), end});
    platform_.write_screen("\r\n");
    text.remove_prefix(end + 1);
    column_ = 0;
  }
  platform_.write_screen(text);
  column_ += text.size();
}

void Console::show_lines(TextBlock text) {
  for (std::string_view line : text) put_text(line);
}

void Console::show_block(Text name) { show_lines(text_block(name)); }

void Console::show_screen(Text screen, Text prompt) {
  clear_screen();
  show_block(screen);
  clear_prompt_row();
  show_block(prompt);
}

void Console::clear_screen() {
  platform_.write_screen(kClearScreen);
  column_ = 0;
  rows_below_status_ = 0;
}

void Console::clear_prompt_row() {
  platform_.write_screen(kClearPromptRow);
  column_ = 0;
}

void Console::clear_status_row() {
  // The rows a long echo ran on to, then the status row itself.
  for (std::size_t row = 1; row <= rows_below_status_; ++row) {
    std::array<char, 16> clear_row{};
    int size = std::snprintf(clear_row.data(), clear_row.size(),
                             "\x1b[%zu;1H\x1b[0K", kStatusRow + row);
    platform_.write_screen({clear_row.data(), static_cast<std::size_t>(size)});
  }
  rows_below_status_ = 0;
  platform_.write_screen(kClearStatusRow);
  column_ = 0;
}

void Console::pause() { platform_.pause(); }

namespace {

// A notice on the status row: the row cleared, then the text.
class StatusRowNotice {
 public:
  explicit StatusRowNotice(std::string_view text) {
    for (std::string_view part : {kClearStatusRow, text}) {
      for (char c : part) {
        if (count_ < bytes_.size()) bytes_[count_++] = c;
      }
    }
  }
  std::string_view view() const { return {bytes_.data(), count_}; }

 private:
  std::array<char, 80> bytes_{};
  std::size_t count_ = 0;
};

}  // namespace

void Console::announce_waits() {
  StatusRowNotice data(waiting_text), answer(answer_waiting_text);
  platform_.show_waits_with(data.view(), answer.view());
}

void Console::end_screen() { platform_.end_screen(); }

void Console::status_report(TextBlock text) {
  clear_status_row();
  show_lines(text);
  pause();
  clear_status_row();
}

int Console::take_byte() {
  if (pending_byte_ == kNoFollowingByte) return platform_.read_byte();
  int byte = pending_byte_;
  pending_byte_ = kNoFollowingByte;
  return byte;
}

int Console::read_input() {
  if (ended_) return kEndOfInput;
  int byte = take_byte();
  if (byte == kEndOfInput) {
    end_input();
    return kEndOfInput;
  }
  if (byte != kEscape) return byte;
  int next = platform_.read_following_byte();
  if (next == kEndOfInput) {
    // Perhaps a sequence cut short: the end all the same.
    end_input();
    return kEndOfInput;
  }
  if (next == kControlSequenceIntroducer) return read_control_sequence();
  if (next == kSingleShiftThree) {
    // One byte more: F1 to F4, and keypad keys in application mode.
    int last = platform_.read_following_byte();
    if (last == kEndOfInput) {
      end_input();
      return kEndOfInput;
    }
    // A control byte (Enter, Backspace, another ESC), or any byte that no
    // such sequence ends with, cuts it short and is a key of its own.
    if (last != kNoFollowingByte && (last < 0x20 || last > 0x7E))
      pending_byte_ = last;
    return kSequenceKey;
  }
  // A lone Escape key; what came after it is a key of its own.
  if (next != kNoFollowingByte) pending_byte_ = next;
  return kEscape;
}

int Console::read_control_sequence() {
  // Parameter bytes, then intermediate bytes, then one final byte.
  bool in_intermediates = false;
  for (;;) {
    int byte = platform_.read_following_byte();
    if (byte == kEndOfInput) {
      end_input();
      return kEndOfInput;
    }
    if (byte == kNoFollowingByte) return kSequenceKey;
    if (byte >= 0x30 && byte <= 0x3F && !in_intermediates) continue;
    if (byte >= 0x20 && byte <= 0x2F) {
      in_intermediates = true;
      continue;
    }
    // A byte that belongs to no sequence ends it and is a key of its own.
    if (byte < 0x40 || byte > 0x7E) pending_byte_ = byte;
    return kSequenceKey;
  }
}

int Console::read_key() { return upper_case(read_input()); }

bool Console::read_line(LineBuffer& line) {
  const bool utf8 = platform_.text_is_utf8();
  const std::size_t start_column = column_;
  std::size_t most_shown = 0;  // characters, at the longest
  line.length = 0;
  line.chars[0] = '\0';
  for (;;) {
    int byte = read_input();
    if (byte == kEndOfInput) return false;
    if (byte == kCarriageReturn || byte == kLineFeed) break;
    if (byte == kBackspace || byte == kDelete) {
      if (line.length == 0) continue;
      line.length = characters_of(line.view(), utf8).last_start;
      platform_.write_screen(kRubOut);
    } else if (byte == kKillLine) {
      for (std::size_t n = characters_of(line.view(), utf8).count; n > 0; --n)
        platform_.write_screen(kRubOut);
      line.length = 0;
    } else if (byte < 32 || byte == kSequenceKey ||
               line.length == LineBuffer::kMaxLength) {
      // Control bytes and whole sequences never enter the line, so that no
      // key's ESC can reach a printer command or a file name.
      platform_.write_screen(kBell);
    } else {
      char c = static_cast<char>(byte);
      line.chars[line.length++] = c;
      platform_.write_screen({&c, 1});
      std::size_t shown = characters_of(line.view(), utf8).count;
      if (shown > most_shown) most_shown = shown;
    }
  }
  line.chars[line.length] = '\0';
  if (most_shown > 0)
    rows_below_status_ = (start_column + most_shown - 1) / kScreenColumns;
  column_ = start_column + characters_of(line.view(), utf8).count;
  return true;
}

}  // namespace fontloom
