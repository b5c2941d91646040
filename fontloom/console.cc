#include "console.h"

#include "text_blocks.h"

namespace fontloom {
namespace {

constexpr std::string_view kClearScreen = "\x1b[2J\x1b[H";  // erase, then home
constexpr std::string_view kClearPromptRow = "\x1b[13;1H\x1b[0K";  // row 13
constexpr std::string_view kClearStatusRow = "\x1b[14;1H\x1b[0K";  // row 14
constexpr std::string_view kBell = "\a";
constexpr std::string_view kRubOut = "\b \b";  // back, blank, back

constexpr int kBackspace = 8;
constexpr int kDelete = 127;
constexpr int kKillLine = 21;  // Ctrl-U
constexpr int kCarriageReturn = 13;
constexpr int kLineFeed = 10;

bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

void Console::put_text(std::string_view text) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    platform_.WriteScreen({text.data() + start, i - start});
    platform_.WriteScreen("\r\n");
    start = i + 1;
  }
  platform_.WriteScreen({text.data() + start, text.size() - start});
}

void Console::show_block(int block) {
  for (std::string_view line : text_blocks[static_cast<std::size_t>(block)])
    put_text(line);
}

void Console::show_screen(int block, int prompt_block) {
  clear_screen();
  show_block(block);
  clear_prompt_row();
  show_block(prompt_block);
}

void Console::clear_screen() { platform_.WriteScreen(kClearScreen); }
void Console::clear_prompt_row() { platform_.WriteScreen(kClearPromptRow); }
void Console::clear_status_row() { platform_.WriteScreen(kClearStatusRow); }
void Console::pause() { platform_.Pause(); }

void Console::status_report(int block) {
  clear_status_row();
  if (block < 0)
    put_text(kSendErrorText);
  else
    show_block(block);
  pause();
  clear_status_row();
}

void Console::acknowledge() { status_report(kAcknowledgeBlock); }
void Console::reject() { status_report(kRejectBlock); }
void Console::report_send_error() { status_report(-1); }

int Console::read_key() {
  if (ended_) return kEndOfInput;
  int byte = platform_.ReadByte();
  if (byte == kEndOfInput) {
    ended_ = true;
    return kEndOfInput;
  }
  if (byte >= 'a' && byte <= 'z') byte -= 32;
  return byte;
}

bool Console::read_line(LineBuffer& line) {
  line.length = 0;
  line.chars[0] = '\0';
  for (;;) {
    if (ended_) return false;
    int byte = platform_.ReadByte();
    if (byte == kEndOfInput) {
      ended_ = true;
      return false;
    }
    if (byte == kCarriageReturn || byte == kLineFeed) break;
    if (byte == kBackspace || byte == kDelete) {
      if (line.length == 0) continue;
      // One character, all the bytes of a UTF-8 letter.
      while (line.length > 1 && IsContinuationByte(line.chars[line.length - 1]))
        --line.length;
      --line.length;
      platform_.WriteScreen(kRubOut);
    } else if (byte == kKillLine) {
      while (line.length > 0) {
        if (!IsContinuationByte(line.chars[--line.length]))
          platform_.WriteScreen(kRubOut);
      }
    } else if (byte < 32 || line.length == LineBuffer::kMaxLength) {
      // Control bytes never enter the line, so an arrow key's ESC cannot
      // reach a printer command.
      platform_.WriteScreen(kBell);
    } else {
      char c = static_cast<char>(byte);
      line.chars[line.length++] = c;
      platform_.WriteScreen({&c, 1});
    }
  }
  line.chars[line.length] = '\0';
  return true;
}

}  // namespace fontloom
