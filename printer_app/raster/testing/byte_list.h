// Bytes as the tests write them out: pieces of text joined, runs of
// zeros, counting bytes.
#ifndef PRINTER_APP_RASTER_TESTING_BYTE_LIST_H_
#define PRINTER_APP_RASTER_TESTING_BYTE_LIST_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace printer_app::raster::testing {

using ByteList = std::vector<std::uint8_t>;

// The pieces one after the other (a piece with a NUL written as ""sv).
inline ByteList Concat(std::initializer_list<std::string_view> pieces) {
  ByteList bytes;
  for (std::string_view piece : pieces)
    bytes.insert(bytes.end(), piece.begin(), piece.end());
  return bytes;
}

inline ByteList Joined(ByteList a, const ByteList& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline ByteList Zeros(std::size_t count) { return ByteList(count, 0); }

inline ByteList With(ByteList bytes, std::size_t at, std::uint8_t value) {
  bytes[at] = value;
  return bytes;
}

// from, from + 1, ..., count of them.
inline ByteList Counting(std::size_t from, std::size_t count) {
  ByteList bytes;
  for (std::size_t i = 0; i < count; ++i)
    bytes.push_back(static_cast<std::uint8_t>(from + i));
  return bytes;
}

}  // namespace printer_app::raster::testing

#endif  // PRINTER_APP_RASTER_TESTING_BYTE_LIST_H_
