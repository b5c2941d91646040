#include "shown_word.h"

#include <array>

#include "device_io/utf8.h"

namespace velmark {
namespace {

void AppendEscaped(unsigned char byte, ShownWord& shown) {
  if (byte == '\n' || byte == '\r') {
    const std::array<char, 2> escape{'\\', byte == '\n' ? 'n' : 'r'};
    shown.Append({escape.data(), escape.size()});
    return;
  }
  constexpr std::string_view kHex = "0123456789abcdef";
  const std::array<char, 4> escape{'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
  shown.Append({escape.data(), escape.size()});
}

}  // namespace

void ShowWord(std::string_view word, ShownWord& shown) {
  shown.Clear();
  for (std::size_t at = 0; at < word.size();) {
    auto byte = static_cast<unsigned char>(word[at]);
    std::size_t length =
        byte < 0x80 ? 1 : device_io::Utf8SequenceLength(word, at);
    bool control;
    if (byte < 0x80) {
      control = (byte < 0x20 && byte != '\t') || byte == 0x7F;
    } else if (length > 0) {
      control =
          byte == 0xC2 && static_cast<unsigned char>(word[at + 1]) <= 0x9F;
    } else {
      // Half a character, cut at the word's end or never whole: text to a
      // terminal that reads UTF-8, but a control to one that reads bytes.
      length = 1;
      control = byte <= 0x9F;
    }
    for (std::size_t i = 0; i < length; ++i) {
      if (control)
        AppendEscaped(static_cast<unsigned char>(word[at + i]), shown);
      else
        shown.Append({word.data() + at + i, 1});
    }
    at += length;
  }
}

}  // namespace velmark
