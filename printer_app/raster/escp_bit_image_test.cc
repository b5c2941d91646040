/*
 * Encodes pages and compares either the very bytes, worked out by hand, or the dots a decoder
 * reads back from them. The tests that decode run over both models of the printer table, which
 * also tells the decoder the head. The decoder's band counts and feeds show that blank bands cost
 * nothing but paper feed.
 */
#include "printer_app/raster/escp_bit_image.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "printer_app/raster/testing/bitmap.h"
#include "printer_app/raster/testing/byte_list.h"
#include "printer_app/raster/testing/escp_bit_image_decoder.h"
#include "printer_app/raster/testing/page_feed.h"
#include "printer_app/raster/testing/test_page.h"

namespace printer_app::raster {
namespace {

using namespace std::literals;
using testing::Bitmap;
using testing::Concat;
using testing::DecodeEscpBitImages;
using testing::EncodePages;
using testing::EscpDecoding;
using testing::EscpHead;
using testing::MakeTestPage;

// The model and the head must belong to the same printer: the one sets how pages are encoded, the
// other how the bytes are read back.
struct Printer {
  const char* name;
  const EscpBitImageModel& model;
  EscpHead head;
};
const Printer kPrinters[] = {{"24-pin", kEscp24Pin, EscpHead::k24Pin},
                             {"9-pin", kEscp9Pin, EscpHead::k9Pin}};

TEST(EscpBitImageTest, BandsAsWorkedOutByHand) {
  // Twenty dots across, three of them used: the top pin of the first
  // column, the bottom pin of the second, the middle of the third.
  Bitmap tall(20, 24);
  tall.Set(0, 0);
  tall.Set(1, 23);
  // Rows 8 to 15 are a column's middle byte, 0xff, and row 23 is the low bit of its third, 0x01.
  // Of the 20 columns 3 are sent.
  tall.FillRectangle(2, 8, 1, 8);
  Bitmap short_band(20, 8);
  short_band.Set(0, 0);
  short_band.Set(1, 7);
  // Rows 2 to 5 of the eight make 0x3c.
  short_band.FillRectangle(2, 2, 1, 4);
  struct Case {
    const Printer& printer;
    const Bitmap& page;
    Bytes bytes;
  } cases[] = {
      {kPrinters[0], tall,
       Concat({"\r\x1b*\x27\x03\x00"sv, "\x80\x00\x00"sv, "\x00\x00\x01"sv,
               "\x00\xff\x00"sv, "\f"})},
      {kPrinters[1], short_band,
       Concat({"\r\x1b*\x01\x03\x00"sv, "\x80\x01\x3c", "\f"})},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EncodePages(EscpBitImageEncoder(c.printer.model), {&c.page}),
              c.bytes)
        << c.printer.name;
}

TEST(EscpBitImageTest, BlankBandsAreFedPastInTheNextBandsFeed) {
  // 24-pin: a dot in band 0 and band 12: twelve bands of 24/180 inch,
  // 288 units, in two feeds.
  Bitmap tall(8, 13 * 24);
  tall.Set(0, 0);
  // 288 is 255 + 33, hence the feeds of 0xff and 0x21.
  tall.Set(0, 12 * 24);
  EXPECT_EQ(EncodePages(EscpBitImageEncoder(kEscp24Pin), {&tall}),
            Concat({"\r\x1b*\x27\x01\x00\x80\x00\x00"sv, "\x1bJ\xff\x1bJ\x21",
                    "\r\x1b*\x27\x01\x00\x80\x00\x00"sv, "\f"}));
  // 9-pin: bands 0 and 2: two bands of 8/72 inch, 48/216.
  Bitmap short_page(8, 24);
  short_page.Set(0, 0);
  short_page.Set(0, 16);
  EXPECT_EQ(EncodePages(EscpBitImageEncoder(kEscp9Pin), {&short_page}),
            Concat({"\r\x1b*\x01\x01\x00\x80"sv, "\x1bJ\x30",
                    "\r\x1b*\x01\x01\x00\x80"sv, "\f"}));
}

TEST(EscpBitImageTest, TestPagesReadBackDotForDot) {
  for (const Printer& printer : kPrinters) {
    // Of heights that end within a band, and the second page other than
    // the first.
    Bitmap first = MakeTestPage(517, 401);
    Bitmap second = MakeTestPage(517, 250);
    // Black dots in the last row, so that a part band has to be sent at the page's end: 250 rows
    // leave 10 over for 24 pins and 2 for 8.
    for (std::size_t x = 0; x < 517; x += 5) second.Set(x, 249);
    EscpDecoding read = DecodeEscpBitImages(
        EncodePages(EscpBitImageEncoder(printer.model), {&first, &second}),
        printer.head);
    ASSERT_EQ(read.error, "") << printer.name;
    ASSERT_EQ(read.pages.size(), 2u) << printer.name;
    EXPECT_EQ(testing::Difference(first, read.pages[0].dots), "")
        << printer.name;
    EXPECT_EQ(testing::Difference(second, read.pages[1].dots), "")
        << printer.name;
  }
}

TEST(EscpBitImageTest, TheBlankBandSendsNoBand) {
  for (const Printer& printer : kPrinters) {
    unsigned rows = printer.model.band_rows;
    Bitmap page = MakeTestPage(300, 400);
    EscpDecoding read = DecodeEscpBitImages(
        EncodePages(EscpBitImageEncoder(printer.model), {&page}), printer.head);
    ASSERT_EQ(read.error, "") << printer.name;
    testing::RowRange blank = testing::TestPageBlankBand(400);
    // Counts the bands wholly inside the blank rows, the first rounded up and the end down: rows
    // 100 to 200 would hold 200 / 24 - 123 / 24 = 8 - 5 = 3 bands of 24. A band partly in the
    // blank may still have dots.
    std::size_t blank_bands =
        (blank.end / rows) - (blank.first + rows - 1) / rows;
    ASSERT_GE(blank_bands, 2u);
    // 400 rows make 17 bands of 24 or 50 of 8; the count holds only if each band not wholly blank
    // has a black dot.
    EXPECT_EQ(read.pages[0].bands, (400 + rows - 1) / rows - blank_bands)
        << printer.name;
  }
}

TEST(EscpBitImageTest, APageWithOneLineIsAFewKilobytes) {
  for (const Printer& printer : kPrinters) {
    // Eight inches by eleven, a rule across near the bottom.
    Bitmap page(printer.model.horizontal_dpi * 8,
                printer.model.vertical_dpi * 11);
    page.FillRectangle(0, page.height() - 20, page.width(), 1);
    Bytes bytes = EncodePages(EscpBitImageEncoder(printer.model), {&page});
    // The rule takes one band of full width, 1440 * 3 bytes or 960; the 64 leaves room for the
    // feeds (8 or 10 of 3 bytes), the 6 bytes before the columns and the FF.
    EXPECT_LE(bytes.size(), page.width() * ColumnBytes(printer.model) + 64)
        << printer.name;
    EscpDecoding read = DecodeEscpBitImages(bytes, printer.head);
    ASSERT_EQ(read.error, "") << printer.name;
    EXPECT_EQ(testing::Difference(page, read.pages.at(0).dots), "");
    // The feed to it is that of every band above it, and nothing more.
    unsigned fed = 0;
    for (unsigned n : read.pages[0].feeds) fed += n;
    // The division drops the rows within the band: row 1960 of 1980 lies in the band that starts
    // at 81 * 24 = 1944, and row 772 of 792 in the one at 768, which is 2304 units.
    unsigned band_top = static_cast<unsigned>(page.height() - 20) /
                        printer.model.band_rows * printer.model.band_rows;
    EXPECT_EQ(fed, band_top * printer.model.feed_units_per_inch /
                       printer.model.vertical_dpi)
        << printer.name;
  }
}

TEST(EscpBitImageTest, PagesOfFewOrNoDotsAndTheSkip) {
  for (const Printer& printer : kPrinters) {
    // No dots at all, one column, a byte not quite full, and one dot into a second byte. The dot
    // in row 29 falls in a part band on either printer.
    for (std::size_t width : {0u, 1u, 7u, 9u}) {
      Bitmap page(width, 30);
      if (width > 0) {
        page.Set(width - 1, 0);
        page.Set(0, 29);
      }
      EscpDecoding read = DecodeEscpBitImages(
          EncodePages(EscpBitImageEncoder(printer.model), {&page}),
          printer.head);
      ASSERT_EQ(read.error, "") << printer.name << ", " << width;
      EXPECT_EQ(testing::Difference(page, read.pages.at(0).dots), "");
    }
    Bitmap page = MakeTestPage(200, 180);
    // A skip of 13 is a whole byte and 5 bits, and leaves 187 of the 200 dots.
    EscpDecoding read = DecodeEscpBitImages(
        EncodePages(EscpBitImageEncoder(printer.model), {&page}, 13),
        printer.head);
    ASSERT_EQ(read.error, "") << printer.name;
    EXPECT_EQ(testing::Difference(testing::Crop(page, 13, 187),
                                  read.pages.at(0).dots),
              "");
  }
}

}  // namespace
}  // namespace printer_app::raster
