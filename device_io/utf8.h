// Which bytes make one well-formed UTF-8 character: the rule both the
// escaping of diagnostics and fontloom's line editing go by. Plain code on
// a text, without a locale.
#ifndef DEVICE_IO_UTF8_H_
#define DEVICE_IO_UTF8_H_

#include <cstddef>
#include <string_view>

namespace device_io {

// The length of the well-formed UTF-8 sequence at text[at], or 0 when the
// byte there starts none: no overlong forms, no surrogates, nothing above
// U+10FFFF, and no sequence cut short.
constexpr std::size_t Utf8SequenceLength(std::string_view text,
                                         std::size_t at) {
  auto byte = [&](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
  };
  unsigned lead = byte(at);
  std::size_t length = 0;
  unsigned low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace device_io

#endif  // DEVICE_IO_UTF8_H_
