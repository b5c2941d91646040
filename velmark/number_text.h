// Every number velmark writes as text, in one place: the fields of a
// failure report, the digits of a tab stop, the escapes of a complaint.
#ifndef VELMARK_NUMBER_TEXT_H_
#define VELMARK_NUMBER_TEXT_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "counted_text.h"

namespace velmark {

enum class Radix : std::uint8_t {
  kDecimal,
  kHex,       // capitals A to F
  kLowerHex,  // a to f
};

enum class Fill : std::uint8_t { kBlanks, kZeros };

// Room for the widest 32-bit value in any radix, and a field around it.
using NumberText = CountedText<16>;

// value right-aligned in width characters, filled on the left. A value
// that needs more keeps all its digits. Here, so that the tab stops can
// be worked out as the program is built.
constexpr NumberText FormatNumber(std::uint32_t value, Radix radix,
                                  std::size_t width, Fill fill) {
  const char* digits =
      radix == Radix::kLowerHex ? "0123456789abcdef" : "0123456789ABCDEF";
  const std::uint32_t base = radix == Radix::kDecimal ? 10 : 16;
  // Right to left into the field, then the fill: one pass, as this runs
  // for every tab stop.
  std::array<char, NumberText::capacity()> field{};
  std::size_t at = field.size();
  do {
    field[--at] = digits[value % base];
    value /= base;
  } while (value != 0 && at > 0);
  const char pad = fill == Fill::kZeros ? '0' : ' ';
  while (field.size() - at < width && at > 0) field[--at] = pad;
  NumberText text;
  text.Append({field.data() + at, field.size() - at});
  return text;
}

}  // namespace velmark

#endif  // VELMARK_NUMBER_TEXT_H_
