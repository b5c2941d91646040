#include "characters.h"

namespace fontloom {
namespace {

// The bytes of the UTF-8 character that starts at text[at], when they are
// one complete, well-formed sequence; else 1: a byte of its own.
std::size_t utf8_length(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
  };
  unsigned lead = byte(at);
  std::size_t length;
  unsigned low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 1;
  }
  if (byte(at + 1) < low || byte(at + 1) > high) return 1;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 1;
  }
  return length;
}

}  // namespace

Characters characters_of(std::string_view line, bool utf8) {
  if (!utf8) return {line.size(), line.empty() ? 0 : line.size() - 1};
  Characters characters;
  for (std::size_t at = 0; at < line.size(); at += utf8_length(line, at)) {
    characters.last_start = at;
    ++characters.count;
  }
  return characters;
}

}  // namespace fontloom
