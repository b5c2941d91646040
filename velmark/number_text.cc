#include "number_text.h"

#include <array>

namespace velmark {

NumberText FormatNumber(std::uint32_t value, Radix radix, std::size_t width,
                        Fill fill) {
  const char* digits =
      radix == Radix::kLowerHex ? "0123456789abcdef" : "0123456789ABCDEF";
  const std::uint32_t base = radix == Radix::kDecimal ? 10 : 16;
  // Right to left into the field, then the fill: one pass, as this runs
  // for every tab stop.
  std::array<char, NumberText::capacity()> field;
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
