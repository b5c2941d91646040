// Every number velmark writes as text, in one place: the fields of a
// failure report, the digits of a tab stop, the escapes of a complaint.
#ifndef VELMARK_NUMBER_TEXT_H_
#define VELMARK_NUMBER_TEXT_H_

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
// that needs more keeps all its digits.
NumberText FormatNumber(std::uint32_t value, Radix radix, std::size_t width,
                        Fill fill);

}  // namespace velmark

#endif  // VELMARK_NUMBER_TEXT_H_
