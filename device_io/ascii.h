// The one case fold of the names the platform layers look up (device
// names, codeset names): ASCII letters only, so that no locale can change
// what a name means.
#ifndef DEVICE_IO_ASCII_H_
#define DEVICE_IO_ASCII_H_

#include <cstddef>
#include <string_view>

namespace device_io {

constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

}  // namespace device_io

#endif  // DEVICE_IO_ASCII_H_
