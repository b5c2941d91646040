#include "device_io/diagnostic.h"

#include <unistd.h>

#include <array>

#include "device_io/device.h"
#include "device_io/utf8.h"

namespace device_io {
namespace {

constexpr unsigned char Byte(std::string_view text, std::size_t at) {
  return static_cast<unsigned char>(text[at]);
}

// The letter of a byte's short escape (n, shown \n), or 0 for \xHH.
constexpr char EscapeLetter(unsigned char byte) {
  switch (byte) {
    case '\n':
      return 'n';
    case '\t':
      return 't';
    case '\r':
      return 'r';
    case '\\':
      return '\\';
    default:
      return 0;
  }
}

// One character of a text as the line shows it: its bytes as they are, or
// each of them escaped.
struct Unit {
  std::size_t size = 1;  // bytes of the text
  bool escaped = false;
  std::size_t shown = 1;  // characters on the line
};

Unit Plain(std::size_t size) { return {size, false, size}; }

Unit Escaped(std::string_view text, std::size_t at, std::size_t size) {
  Unit unit{size, true, 0};
  for (std::size_t i = 0; i < size; ++i)
    unit.shown += EscapeLetter(Byte(text, at + i)) != 0 ? 2u : 4u;
  return unit;
}

Unit UnitAt(std::string_view text, std::size_t at) {
  unsigned char byte = Byte(text, at);
  if (byte < 0x80) {
    // The backslash too: a typed \x1b is then never taken for an ESC.
    bool control = byte < 0x20 || byte == 0x7F || byte == '\\';
    return control ? Escaped(text, at, 1) : Plain(1);
  }
  if (std::size_t length = Utf8SequenceLength(text, at)) {
    // U+0080 to U+009F, the C1 controls, as UTF-8.
    bool c1 = byte == 0xC2 && Byte(text, at + 1) <= 0x9F;
    return c1 ? Escaped(text, at, length) : Plain(length);
  }
  // A byte of no well-formed sequence: a C1 control to a terminal that
  // reads single bytes, half a character to one that reads UTF-8.
  return Escaped(text, at, 1);
}

// Calls add with the unit as it is shown.
template <typename Add>
void ShowUnit(std::string_view text, std::size_t at, Unit unit, Add add) {
  if (!unit.escaped) {
    add({text.data() + at, unit.size});
    return;
  }
  constexpr std::string_view kHex = "0123456789abcdef";
  for (std::size_t i = 0; i < unit.size; ++i) {
    unsigned char byte = Byte(text, at + i);
    if (char letter = EscapeLetter(byte)) {
      const std::array<char, 2> escape{'\\', letter};
      add({escape.data(), 2});
    } else {
      const std::array<char, 4> escape{'\\', 'x', kHex[byte >> 4],
                                       kHex[byte & 15]};
      add({escape.data(), 4});
    }
  }
}

}  // namespace

DiagnosticLine::DiagnosticLine(std::string_view program) { Add(program); }

void DiagnosticLine::Add(std::string_view text) {
  std::size_t room = kCapacity - 1 - line_.size();
  line_.Append({text.data(), text.size() < room ? text.size() : room});
}

void DiagnosticLine::AppendEscaped(std::string_view text) {
  auto add = [this](std::string_view piece) { Add(piece); };
  std::size_t shown = 0;
  for (std::size_t at = 0; at < text.size();) {
    Unit unit = UnitAt(text, at);
    shown += unit.shown;
    at += unit.size;
  }
  if (shown <= kFieldLimit) {
    for (std::size_t at = 0; at < text.size();) {
      Unit unit = UnitAt(text, at);
      ShowUnit(text, at, unit, add);
      at += unit.size;
    }
    return;
  }
  // The head and the tail, each whole characters and whole escapes.
  constexpr std::string_view kCut = "...";
  constexpr std::size_t kHalf = (kFieldLimit - kCut.size()) / 2;
  std::size_t head = 0, head_shown = 0;
  for (Unit unit; head < text.size() &&
                  head_shown + (unit = UnitAt(text, head)).shown <= kHalf;) {
    ShowUnit(text, head, unit, add);
    head_shown += unit.shown;
    head += unit.size;
  }
  Add(kCut);
  // The tail's characters are found from the head on, so that a sequence
  // is never taken apart from its end.
  // Room for one more than the tail can hold: a start is stored before
  // the window is narrowed.
  constexpr std::size_t kRing = kHalf + 1;
  std::array<std::size_t, kRing> starts{};
  std::size_t count = 0, tail_shown = 0, first = 0;
  for (std::size_t at = head; at < text.size();) {
    Unit unit = UnitAt(text, at);
    starts[count % kRing] = at;
    ++count;
    tail_shown += unit.shown;
    at += unit.size;
    while (tail_shown > kHalf) {
      tail_shown -= UnitAt(text, starts[first % kRing]).shown;
      ++first;
    }
  }
  for (std::size_t i = first; i < count; ++i) {
    std::size_t at = starts[i % kRing];
    ShowUnit(text, at, UnitAt(text, at), add);
  }
}

DiagnosticLine& DiagnosticLine::Field(std::string_view text) {
  if (fields_ == kMaxFields) return *this;
  ++fields_;
  Add(": ");
  AppendEscaped(text);
  return *this;
}

DiagnosticLine& DiagnosticLine::Quoted(std::string_view text) {
  Add("'");
  AppendEscaped(text);
  Add("'");
  return *this;
}

DiagnosticLine& DiagnosticLine::Text(std::string_view text) {
  Add(text);
  return *this;
}

std::string_view DiagnosticLine::Finish() {
  line_.Append("\n");
  return line_.view();
}

void WriteStandardError(std::string_view text) {
  WriteFully(STDERR_FILENO, text.data(), text.size(), nullptr);
}

}  // namespace device_io
