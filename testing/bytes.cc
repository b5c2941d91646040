/*
 * Makes test bytes, describes where two byte strings part, quotes shell words and separates
 * appended records from other text. The bytes depend on size and seed alone, so a failing test can
 * be repeated. The two record functions scan alike, from left to right, and so agree on what a
 * record is.
 */
#include "testing/bytes.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "testing/exec_image.h"

namespace printer_testing {

std::string bytes_to_print(std::size_t size, unsigned seed) {
  // Those a text filter, a line-ending conversion or a form-feed handler
  // would touch, and the ends of print languages: ^D, ^Z, ESC E.
  static const char kMarked[] = {'\0',   '\x1b', '\r',   '\n',   '\f',
                                 '\x04', '\x1a', '\x7f', '\xff', 'E'};
  std::string bytes;
  bytes.reserve(size);
  for (int value = 0; value < 256 && bytes.size() < size; ++value)
    bytes += static_cast<char>(value);
  // Xorshift never leaves the state 0, so seed 0 is replaced and gives the same bytes as seed 1.
  std::uint32_t state = seed == 0 ? 1 : seed;
  while (bytes.size() < size) {
    // xorshift32: no period that a buffer of a power of two would match.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    if (state % 8 == 0) {
      std::size_t run = 1 + (state >> 8) % 6;
      // i is at most 5, so the shift is at most 27 and stays below the 32 bits of state.
      for (std::size_t i = 0; i < run && bytes.size() < size; ++i)
        bytes += kMarked[(state >> (12 + 3 * i)) % sizeof kMarked];
    } else {
      bytes += static_cast<char>(state >> 24);
    }
  }
  return bytes;
}

::testing::AssertionResult same_bytes(const std::string& expected,
                                      const std::string& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  // With both ends given, mismatch stops at the shorter string's end; if one string begins the
  // other, the offset is the shorter one's size.
  auto differ = std::mismatch(expected.begin(), expected.end(), actual.begin(),
                              actual.end());
  std::size_t offset =
      static_cast<std::size_t>(differ.first - expected.begin());
  std::size_t from = offset > 16 ? offset - 16 : 0;
  auto around = [&](const std::string& bytes) {
    return from >= bytes.size()
               ? std::string("(nothing)")
               : internal::printable(bytes.substr(from, 48), 48);
  };
  return ::testing::AssertionFailure()
         << "expected " << expected.size() << " bytes, got " << actual.size()
         << "; they differ first at offset " << offset
         << ".\n  expected from offset " << from << ": " << around(expected)
         << "\n  got from offset " << from << ":      " << around(actual);
}

std::string shell_word(const std::string& text) {
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the word, adds \' and opens it
  // again: it's becomes 'it'\''s'.
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string without_records(const std::string& text, const std::string& record,
                            std::size_t& records) {
  std::string rest;
  records = 0;
  for (std::size_t at = 0; at < text.size();) {
    // An empty record would match everywhere without moving at on, and the loop would not end.
    if (!record.empty() && text.compare(at, record.size(), record) == 0) {
      at += record.size();
      ++records;
    } else {
      rest += text[at++];
    }
  }
  return rest;
}

std::size_t records_between(const std::string& text,
                            const std::string& record) {
  // Where each record stands in the rest: how much of it came before.
  std::vector<std::size_t> places;
  std::size_t rest = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (!record.empty() && text.compare(at, record.size(), record) == 0) {
      places.push_back(rest);
      at += record.size();
    } else {
      ++rest;
      ++at;
    }
  }
  std::size_t between = 0;
  // This needs the final rest, hence a second pass. "RaRbRcR" has places 0, 1, 2, 3 and rest 3, so
  // 1 and 2 count.
  for (std::size_t place : places) between += place > 0 && place < rest;
  return between;
}

}  // namespace printer_testing
