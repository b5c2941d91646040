#include "number_text.h"

namespace velmark {

NumberText FormatNumber(std::uint32_t value, Radix radix, std::size_t width,
                        Fill fill) {
  std::string_view digits =
      radix == Radix::kLowerHex ? "0123456789abcdef" : "0123456789ABCDEF";
  std::uint32_t base = radix == Radix::kDecimal ? 10 : 16;
  // Lowest first; a 32-bit value has at most 10 decimal digits.
  char backwards[10];
  std::size_t count = 0;
  do {
    backwards[count++] = digits[value % base];
    value /= base;
  } while (value != 0);
  NumberText text;
  const char pad = fill == Fill::kZeros ? '0' : ' ';
  for (std::size_t i = count; i < width; ++i) text.Append({&pad, 1});
  while (count > 0) text.Append({&backwards[--count], 1});
  return text;
}

}  // namespace velmark
