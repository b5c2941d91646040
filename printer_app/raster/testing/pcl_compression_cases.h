// Rows in PCL's methods 2 and 3 worked out by hand: the encoder must make
// these bytes, and the decoder read them back, each on its own.
#ifndef PRINTER_APP_RASTER_TESTING_PCL_COMPRESSION_CASES_H_
#define PRINTER_APP_RASTER_TESTING_PCL_COMPRESSION_CASES_H_

#include <vector>

#include "printer_app/raster/testing/byte_list.h"

namespace printer_app::raster::testing {

// A row and its PackBits form, which is method 2. A control byte from 0 to 127 copies that many
// bytes and one more; one from 0x81 to 0xff, read as a negative number n, repeats the next byte 1
// - n times.
struct PackBitsCase {
  const char* what;
  ByteList row;
  ByteList packed;
};

// The delta turns the seed, the row before, into the row. What it does not replace stays as in the
// seed.
struct DeltaRowCase {
  const char* what;
  ByteList seed;
  ByteList row;
  ByteList delta;
};

// In the second run case 0xfe is -2, so 0xaa comes three times; 0x01 then copies two bytes, and
// 0xfd, -3, gives four zeros. No control byte reaches past 128 bytes, so 130 zeros are split into
// 128 (0x81) and 2 (0xff).
inline std::vector<PackBitsCase> PackBitsCases() {
  return {
      {"nothing", {}, {}},
      {"one byte", {0x42}, {0x00, 0x42}},
      {"runs of three and four, literals between",
       {0xaa, 0xaa, 0xaa, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0xff},
       {0xfe, 0xaa, 0x01, 0x01, 0x02, 0xfd, 0x00, 0x00, 0xff}},
      {"a pair inside a literal stays in it",
       {0x01, 0x02, 0x02, 0x03},
       {0x03, 0x01, 0x02, 0x02, 0x03}},
      {"a pair that opens the row is a run",
       {0x05, 0x05, 0x06},
       {0xff, 0x05, 0x00, 0x06}},
      {"a run longer than 128", Zeros(130), {0x81, 0x00, 0xff, 0x00}},
      {"a literal longer than 128", Counting(0, 130),
       Joined(Joined({0x7f}, Counting(0, 128)), {0x01, 128, 129})},
  };
}

// A command byte holds the count less one in its top three bits and the offset in its low five.
// 0x22 skips two bytes and replaces two; 0x03 then skips three from index 4 and replaces index 7.
// An offset of 31 goes on in further bytes until one is not 255, so 31 itself needs a 0 after it.
inline std::vector<DeltaRowCase> DeltaRowCases() {
  return {
      {"no change", {1, 2, 3}, {1, 2, 3}, {}},
      {"one byte, from a blank seed",
       Zeros(5),
       With(Zeros(5), 1, 0xff),
       {0x01, 0xff}},
      {"offsets count from the byte after the last one replaced",
       Zeros(10),
       {0, 0, 5, 6, 0, 0, 0, 7, 0, 0},
       {0x22, 0x05, 0x06, 0x03, 0x07}},
      {"two apart, one offset 0",
       {0x00, 0xff, 0xf0, 0x00, 0x00},
       {0x0f, 0xff, 0xf0, 0xaa, 0xaa},
       {0x00, 0x0f, 0x22, 0xaa, 0xaa}},
      {"offset 30 fits the command byte",
       Zeros(32),
       With(Zeros(32), 30, 0x11),
       {0x1e, 0x11}},
      {"offset 31 takes one byte more",
       Zeros(40),
       With(Zeros(40), 31, 0x11),
       {0x1f, 0x00, 0x11}},
      {"offset 286 is 31, 255 and 0",
       Zeros(300),
       With(Zeros(300), 286, 0x22),
       {0x1f, 0xff, 0x00, 0x22}},
      {"offset 300 is 31, 255 and 14",
       Zeros(310),
       With(Zeros(310), 300, 0x33),
       {0x1f, 0xff, 0x0e, 0x33}},
      {"ten bytes changed: eight, then two", Zeros(12),
       Joined(Counting(1, 10), Zeros(2)),
       Joined(Joined({0xe0}, Counting(1, 8)), {0x20, 0x09, 0x0a})},
      {"a byte turned white is sent as 0",
       {0x00, 0x00, 0xff},
       {0x00, 0x00, 0x00},
       {0x02, 0x00}},
  };
}

}  // namespace printer_app::raster::testing

#endif  // PRINTER_APP_RASTER_TESTING_PCL_COMPRESSION_CASES_H_
