#include "device_io/diagnostic.h"

#include <unistd.h>

#include "device_io/device.h"

namespace device_io {
namespace {

// How one byte is shown: itself, or an escape.
struct Shown {
  std::array<char, 4> chars{};
  std::size_t size = 0;
};

Shown Show(char c) {
  Shown shown;
  auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte != 0x7f) {
    shown.chars[0] = c;
    shown.size = 1;
    return shown;
  }
  shown.chars[0] = '\\';
  switch (c) {
    case '\n':
      shown.chars[1] = 'n';
      shown.size = 2;
      return shown;
    case '\t':
      shown.chars[1] = 't';
      shown.size = 2;
      return shown;
    case '\r':
      shown.chars[1] = 'r';
      shown.size = 2;
      return shown;
    default:
      break;
  }
  constexpr std::string_view kHex = "0123456789abcdef";
  shown.chars[1] = 'x';
  shown.chars[2] = kHex[byte >> 4];
  shown.chars[3] = kHex[byte & 15];
  shown.size = 4;
  return shown;
}

bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

DiagnosticLine::DiagnosticLine(std::string_view program) { Append(program); }

void DiagnosticLine::Append(std::string_view text) {
  for (char c : text) {
    if (size_ + 1 < line_.size()) line_[size_++] = c;
  }
}

DiagnosticLine& DiagnosticLine::Field(std::string_view text) {
  if (fields_ == kMaxFields) return *this;
  ++fields_;
  Append(": ");
  std::size_t shown_size = 0;
  for (char c : text) shown_size += Show(c).size;
  if (shown_size <= kFieldLimit) {
    for (char c : text) {
      Shown shown = Show(c);
      Append({shown.chars.data(), shown.size});
    }
    return *this;
  }
  // The head and the tail, never cutting an escape or a UTF-8 letter.
  constexpr std::string_view kCut = "...";
  constexpr std::size_t kHalf = (kFieldLimit - kCut.size()) / 2;
  std::size_t head = 0, head_size = 0;
  while (head < text.size() && head_size + Show(text[head]).size <= kHalf)
    head_size += Show(text[head++]).size;
  while (head > 0 && IsContinuation(text[head])) --head;
  std::size_t tail = text.size(), tail_size = 0;
  while (tail > head && tail_size + Show(text[tail - 1]).size <= kHalf)
    tail_size += Show(text[--tail]).size;
  while (tail < text.size() && IsContinuation(text[tail])) ++tail;
  for (char c : std::string_view(text.data(), head)) {
    Shown shown = Show(c);
    Append({shown.chars.data(), shown.size});
  }
  Append(kCut);
  for (char c : std::string_view(text.data() + tail, text.size() - tail)) {
    Shown shown = Show(c);
    Append({shown.chars.data(), shown.size});
  }
  return *this;
}

std::string_view DiagnosticLine::Finish() {
  line_[size_] = '\n';
  return {line_.data(), size_ + 1};
}

void WriteStandardError(std::string_view text) {
  WriteFully(STDERR_FILENO, text.data(), text.size(), nullptr);
}

}  // namespace device_io
