#include "characters.h"

#include "device_io/utf8.h"

namespace fontloom {
namespace {

// The bytes of the UTF-8 character that starts at text[at], when they are
// one complete, well-formed sequence; else 1: a byte of its own.
std::size_t utf8_length(std::string_view text, std::size_t at) {
  std::size_t length = device_io::Utf8SequenceLength(text, at);
  return length == 0 ? 1 : length;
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
