// The tests' decoders on bytes written by hand, so that what they read back
// of the encoders is what a printer would print.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "printer_app/raster/testing/escp_bit_image_decoder.h"
#include "printer_app/raster/testing/pcl_compression_cases.h"
#include "printer_app/raster/testing/pcl_raster_decoder.h"

namespace printer_app::raster::testing {
namespace {

using namespace std::literals;

// A row with its method set in the same escape sequence: the small m keeps the sequence open for
// the W that follows. Two bytes in method 2 go as ESC * b 2 m 2 W and the bytes.
ByteList Transfer(int method, const ByteList& data) {
  std::string head = "\x1b*b" + std::to_string(method) + "m" +
                     std::to_string(data.size()) + "W";
  return Joined(ByteList(head.begin(), head.end()), data);
}

// Row y of a decoded page, as bytes, row_bytes long.
ByteList RowOf(const Bitmap& dots, std::size_t y, std::size_t row_bytes) {
  // Get gives white outside the page, so a page decoded narrower than row_bytes still yields a
  // full row. Dots further right than row_bytes are not looked at.
  ByteList row(row_bytes, 0);
  for (std::size_t x = 0; x < row_bytes * 8; ++x)
    if (dots.Get(x, y))
      row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  return row;
}

// Makes one whole page of the rows, with the end of graphics and the form feed, as the decoder
// reports an error for a page that lacks its form feed.
PclDecoding DecodeRows(std::initializer_list<ByteList> rows) {
  ByteList bytes = Concat({"\x1b*t300R\x1b*r1A"});
  for (const ByteList& row : rows) bytes = Joined(bytes, row);
  return DecodePclRaster(Joined(bytes, Concat({"\x1b*rB\f"})));
}

TEST(PclRasterDecoderTest, ReadsThePackBitsRowsWorkedOutByHand) {
  for (const PackBitsCase& c : PackBitsCases()) {
    PclDecoding read = DecodeRows({Transfer(2, c.packed)});
    ASSERT_EQ(read.error, "") << c.what;
    EXPECT_EQ(RowOf(read.pages.at(0).dots, 0, c.row.size()), c.row) << c.what;
  }
}

TEST(PclRasterDecoderTest, ReadsTheDeltaRowsWorkedOutByHand) {
  // The seed is itself printed as row 0, so the row the delta makes is row 1.
  for (const DeltaRowCase& c : DeltaRowCases()) {
    // The seed set by a row in method 0, then the delta.
    PclDecoding read = DecodeRows({Transfer(0, c.seed), Transfer(3, c.delta)});
    ASSERT_EQ(read.error, "") << c.what;
    EXPECT_EQ(RowOf(read.pages.at(0).dots, 1, c.row.size()), c.row) << c.what;
  }
}

// In the first case 0xfe repeats 0xaa 257 - 254 = 3 times, and the delta then changes only the
// middle byte, which shows that a PackBits row serves as seed for a delta.
TEST(PclRasterDecoderTest, TheSeedRow) {
  ByteList full = {0xff, 0xff};
  // The command byte 0x01 means one byte replaced, at offset 1. The first byte is left to the
  // seed, so it tells the cases apart: 0xff if the seed was kept, 0x00 if it was cleared.
  ByteList one_byte_set = {0x01, 0x0f};  // the second byte to 0x0f
  struct Case {
    const char* what;
    std::vector<ByteList> rows;
    ByteList last;  // the last row printed
  } cases[] = {
      {"kept across a change of method",
       {Transfer(2, {0xfe, 0xaa}), Transfer(3, one_byte_set)},
       {0xaa, 0x0f, 0xaa}},
      {"cleared by a Y offset",
       {Transfer(0, full), Concat({"\x1b*b1Y"}), Transfer(3, one_byte_set)},
       {0x00, 0x0f}},
      {"repeated by a delta of nothing",
       {Transfer(0, {0x12, 0x34}), Transfer(3, {})},
       {0x12, 0x34}},
      {"a last command byte alone is ignored",
       {Transfer(0, {0x12, 0x34}), Transfer(3, {0x00})},
       {0x12, 0x34}},
      {"cleared by a transfer of nothing in another method",
       {Transfer(0, full), Transfer(2, {}), Transfer(3, one_byte_set)},
       {0x00, 0x0f}},
      {"cleared at the start of graphics",
       {Transfer(0, full), Concat({"\x1b*rB\x1b*p0x10Y\x1b*r1A"}),
        Transfer(3, one_byte_set)},
       {0x00, 0x0f}},
  };
  // The page is put together here because DecodeRows takes an initializer list, which a case's
  // vector of rows cannot be passed as.
  for (const Case& c : cases) {
    ByteList bytes = Concat({"\x1b*t300R\x1b*r1A"});
    for (const ByteList& row : c.rows) bytes = Joined(bytes, row);
    PclDecoding read = DecodePclRaster(Joined(bytes, Concat({"\x1b*rB\f"})));
    ASSERT_EQ(read.error, "") << c.what;
    const Bitmap& dots = read.pages.at(0).dots;
    // With no rows, height() - 1 would wrap round to a huge number, so the test stops here
    // instead.
    ASSERT_GT(dots.height(), 0u) << c.what;
    // The bottom row is the one compared, since the cases put different numbers of rows above it.
    EXPECT_EQ(RowOf(dots, dots.height() - 1, c.last.size()), c.last) << c.what;
  }
}

// The first row's 0x80 is its leftmost dot, at (8, 4). The skip passes rows 5 and 6, so the second
// row is row 7, where 0x01 is the eighth dot across, at 8 + 7 = 15.
TEST(PclRasterDecoderTest, PlacesRowsAtTheCursorAndResolution) {
  // At 150 dpi the cursor's 300ths are halved: 8 dots across, 4 down.
  PclDecoding read = DecodePclRaster(
      Concat({"\x1b*p16x8Y\x1b*t150R\x1b*r1A\x1b*b1W\x80\x1b*b2Y\x1b*b1W\x01",
              "\x1b*rB\f"}));
  ASSERT_EQ(read.error, "");
  const PclPage& page = read.pages.at(0);
  EXPECT_EQ(page.resolution, 150u);
  EXPECT_TRUE(page.dots.Get(8, 4));
  EXPECT_TRUE(page.dots.Get(15, 7));
  // Rules out stray dots, which the two checks above would not notice.
  EXPECT_EQ(page.dots.BlackDots(), 2u);
}

// Each input breaks one rule. In the PackBits case the transfer itself is complete, but its
// control byte 0x05 calls for six bytes and only one follows; in the row cut short, the count says
// 5 and two bytes are there.
TEST(PclRasterDecoderTest, RefusesWhatThePrinterWouldNotPrintRight) {
  struct Case {
    const char* what;
    ByteList bytes;
    std::string_view error;
  } cases[] = {
      {"text", Concat({"\x1b*r1Ahello\f"}), "outside any command"},
      {"a row cut short", Concat({"\x1b*r1A\x1b*b5W\x01\x02"}), "cut short"},
      {"PackBits cut short", Concat({"\x1b*r1A\x1b*b2m2W\x05\x01\f"}),
       "cut short"},
      {"an unknown method", Concat({"\x1b*b9M"}), "method"},
      {"no form feed", Concat({"\x1b*r1A\x1b*b1W\x01\x1b*rB"}), "FF"},
      {"an unknown command", Concat({"\x1b&l1O\f"}), "unknown command"},
      {"a page format within graphics",
       Concat({"\x1b*r1A\x1b&l2A\f"}), "within graphics"},
  };
  for (const Case& c : cases) {
    PclDecoding read = DecodePclRaster(c.bytes);
    // Looks for a part of the message, so its other words may change. A decoding without error
    // fails here too, as an empty message contains none of these parts.
    EXPECT_NE(read.error.find(c.error), std::string::npos)
        << c.what << ": " << read.error;
  }
}

// On the first page method 2 is set before graphics start, 3 is a real change and the second 3 is
// the needless one. The next page sets 3 while 3 is still in force from the page before, and that
// is not counted.
TEST(PclRasterDecoderTest, CountsMethodsSetAgain) {
  PclDecoding read = DecodePclRaster(
      Concat({"\x1b*b2M\x1b*r1A\x1b*b3M\x1b*b3M\x1b*b0W\x1b*rB\f",
              "\x1b*b3M\x1b*r1A\x1b*rB\f"}));
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.pages.at(0).needless_method_changes, 1u);
  // The first on a page is never needless.
  EXPECT_EQ(read.pages.at(1).needless_method_changes, 0u);
}

TEST(EscpBitImageDecoderTest, ReadsBandsWorkedOutByHand) {
  struct Dot {
    std::size_t x, y;
  };
  // In the 9-pin case the high bit is the top dot: 0x81 gives rows 0 and 7, 0x42 rows 1 and 6. A
  // row is 3/216 inch, so a feed of 24 moves 8 rows and 0x01 lands on row 8 + 7 = 15. In the
  // 24-pin case a row is 1/180 inch, the three bytes of a column run downwards, giving rows 0, 15
  // and 23, and the feed of 24 puts the next band at row 24.
  struct Case {
    EscpHead head;
    ByteList bytes;
    std::vector<Dot> dots;
  } cases[] = {
      // Columns 0x81 and 0x42, then 24/216 inch down, 8 rows: 0x01.
      {EscpHead::k9Pin,
       Concat({"\r\x1b*\x01\x02\x00\x81\x42"sv, "\x1bJ\x18",
               "\r\x1b*\x01\x01\x00\x01\f"sv}),
       {{0, 0}, {0, 7}, {1, 1}, {1, 6}, {0, 15}}},
      // A column of three bytes 0x80 0x01 0x01, then 24/180 inch down.
      {EscpHead::k24Pin,
       Concat({"\r\x1b*\x27\x01\x00\x80\x01\x01"sv, "\x1bJ\x18",
               "\r\x1b*\x27\x01\x00\x80\x00\x00\f"sv}),
       {{0, 0}, {0, 15}, {0, 23}, {0, 24}}},
  };
  for (const Case& c : cases) {
    EscpDecoding read = DecodeEscpBitImages(c.bytes, c.head);
    ASSERT_EQ(read.error, "");
    const Bitmap& dots = read.pages.at(0).dots;
    for (Dot dot : c.dots)
      EXPECT_TRUE(dots.Get(dot.x, dot.y)) << dot.x << ", " << dot.y;
    // With each listed dot found, an equal count means that no others were printed.
    EXPECT_EQ(dots.BlackDots(), c.dots.size());
  }
}

TEST(EscpBitImageDecoderTest, RefusesBandsThatOverlapMissARowOrLackTheCr) {
  // The feeds are chosen to miss by one unit: 0x17 is 23, a row less than the 24-pin band is high,
  // and 0x19 is 25, which at three units a row stops a third of the way past row 8. In the case of
  // columns cut short, two columns of three bytes are announced and only one is there.
  struct Case {
    const char* what;
    EscpHead head;
    ByteList bytes;
    std::string_view error;
  } cases[] = {
      {"a feed short of the band", EscpHead::k24Pin,
       Concat({"\r\x1b*\x27\x01\x00\x80\x00\x00\x1bJ\x17"sv,
               "\r\x1b*\x27\x01\x00\x80\x00\x00\f"sv}),
       "over the band before"},
      {"no feed at all", EscpHead::k9Pin,
       Concat({"\r\x1b*\x01\x01\x00\x80\r\x1b*\x01\x01\x00\x80\f"sv}),
       "over the band before"},
      {"a feed between rows", EscpHead::k9Pin,
       Concat({"\x1bJ\x19\r\x1b*\x01\x01\x00\x80\f"sv}), "between two rows"},
      {"no CR", EscpHead::k9Pin,
       Concat({"\r\x1b*\x01\x01\x00\x80\x1bJ\x18\x1b*\x01\x01\x00\x80\f"sv}),
       "left margin"},
      {"the other head's mode", EscpHead::k9Pin,
       Concat({"\r\x1b*\x27\x01\x00\x80\x00\x00\f"sv}), "mode"},
      {"columns cut short", EscpHead::k24Pin,
       Concat({"\r\x1b*\x27\x02\x00\x80\x00\x00"sv}), "cut short"},
      {"no form feed", EscpHead::k9Pin, Concat({"\r\x1b*\x01\x01\x00\x80"sv}),
       "FF"},
  };
  for (const Case& c : cases) {
    EscpDecoding read = DecodeEscpBitImages(c.bytes, c.head);
    EXPECT_NE(read.error.find(c.error), std::string::npos)
        << c.what << ": " << read.error;
  }
}

}  // namespace
}  // namespace printer_app::raster::testing
