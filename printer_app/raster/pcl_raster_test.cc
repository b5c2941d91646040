#include "printer_app/raster/pcl_raster.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "printer_app/raster/testing/bitmap.h"
#include "printer_app/raster/testing/byte_list.h"
#include "printer_app/raster/testing/page_feed.h"
#include "printer_app/raster/testing/pcl_raster_decoder.h"
#include "printer_app/raster/testing/test_page.h"

namespace printer_app::raster {
namespace {

using namespace std::literals;
using testing::Bitmap;
using testing::Concat;
using testing::DecodePclRaster;
using testing::EncodePages;
using testing::MakeTestPage;
using testing::PclDecoding;

Bitmap FromRows(std::size_t width, const std::vector<Bytes>& rows) {
  Bitmap page(width, rows.size());
  for (std::size_t y = 0; y < rows.size(); ++y)
    std::copy(rows[y].begin(), rows[y].end(), page.MutableRow(y).begin());
  return page;
}

// Sixteen bytes a row: blank; one dot at the end, twice; black; black with
// two dots white; blank twice; one dot at the start; blank twice.
Bitmap SeedRulePage() {
  Bytes end_dot(16, 0);
  end_dot[15] = 0x01;
  Bytes black(16, 0xff);
  Bytes two_white = black;
  two_white[3] = 0xfe;
  two_white[9] = 0x7f;
  Bytes start_dot(16, 0);
  start_dot[0] = 0x80;
  Bytes blank(16, 0);
  return FromRows(128, {blank, end_dot, end_dot, black, two_white, blank, blank,
                        start_dot, blank, blank});
}

TEST(PclRasterTest, Pcl5PageAsWorkedOutByHand) {
  Bitmap page = SeedRulePage();
  Bytes expected = Concat({
      "\x1b*p0x0Y\x1b*t300R\x1b*r1A",
      // After a skip, from a blank seed: the delta is shorter.
      "\x1b*b1Y\x1b*b3M\x1b*b2W\x0f\x01",
      // The same row again: a delta of nothing repeats it.
      "\x1b*b0W",
      // Black: PackBits, a run of 16.
      "\x1b*b2M\x1b*b2W\xf1\xff",
      // Two dots off black: a delta from the PackBits row, which the
      // printer holds as its seed whatever the method was.
      "\x1b*b3M\x1b*b4W\x03\xfe\x05\x7f",
      // After a skip the seed is blank again: one byte at offset 0.
      "\x1b*b2Y\x1b*b2W\x00\x80"sv,
      // The blank rows at the end are not sent.
      "\x1b*rB\f",
  });
  EXPECT_EQ(
      EncodePages(PclRasterEncoder(PclLevel::k5, PclResolution::k300), {&page}),
      expected);
}

TEST(PclRasterTest, Pcl4PageAsWorkedOutByHand) {
  Bitmap page = SeedRulePage();
  std::string end_dot(15, '\0');
  end_dot += '\x01';
  std::string two_white(16, '\xff');
  two_white[3] = '\xfe';
  two_white[9] = '\x7f';
  Bytes expected = Concat({
      "\x1b*p0x0Y\x1b*t150R\x1b*r1A",
      "\x1b*b0W",
      "\x1b*b16W",
      end_dot,
      "\x1b*b16W",
      end_dot,
      "\x1b*b16W",
      std::string(16, '\xff'),
      "\x1b*b16W",
      two_white,
      "\x1b*b0W\x1b*b0W",
      // Its trailing zero bytes not sent.
      "\x1b*b1W\x80",
      "\x1b*rB\f",
  });
  EXPECT_EQ(
      EncodePages(PclRasterEncoder(PclLevel::k4, PclResolution::k150), {&page}),
      expected);
}

struct Setting {
  PclLevel level;
  PclResolution resolution;
};
constexpr Setting kSettings[] = {
    {PclLevel::k4, PclResolution::k75},  {PclLevel::k4, PclResolution::k150},
    {PclLevel::k4, PclResolution::k300}, {PclLevel::k5, PclResolution::k75},
    {PclLevel::k5, PclResolution::k150}, {PclLevel::k5, PclResolution::k300},
};

std::string Named(Setting setting) {
  return "PCL " + std::string(setting.level == PclLevel::k4 ? "4" : "5") +
         " at " + std::to_string(static_cast<unsigned>(setting.resolution));
}

TEST(PclRasterTest, TestPagesReadBackDotForDot) {
  // Of a width that is no whole number of bytes, and the second page other
  // than the first, so that nothing of one page is taken for the next.
  Bitmap first = MakeTestPage(637, 420);
  Bitmap second = MakeTestPage(637, 300);
  for (std::size_t x = 0; x < 637; x += 3) second.Set(x, 0);
  for (Setting setting : kSettings) {
    Bytes bytes = EncodePages(
        PclRasterEncoder(setting.level, setting.resolution), {&first, &second});
    PclDecoding read = DecodePclRaster(bytes);
    ASSERT_EQ(read.error, "") << Named(setting);
    ASSERT_EQ(read.pages.size(), 2u) << Named(setting);
    EXPECT_EQ(testing::Difference(first, read.pages[0].dots), "")
        << Named(setting);
    EXPECT_EQ(testing::Difference(second, read.pages[1].dots), "")
        << Named(setting);
    for (const testing::PclPage& page : read.pages) {
      EXPECT_EQ(page.resolution, static_cast<unsigned>(setting.resolution));
      EXPECT_EQ(page.needless_method_changes, 0u) << Named(setting);
      if (setting.level == PclLevel::k4) {
        EXPECT_EQ(page.y_offsets, 0u);
        for (int method : page.methods_used) EXPECT_EQ(method, 0);
      }
    }
  }
}

TEST(PclRasterTest, EachPageStartsFromABlankSeedAndSetsItsMethod) {
  // Two pages of the same sparse row, which a delta from the page before
  // would send as a repeat of nothing.
  Bitmap page(200, 1);
  page.Set(100, 0);
  page.Set(190, 0);
  PclDecoding read = DecodePclRaster(EncodePages(
      PclRasterEncoder(PclLevel::k5, PclResolution::k300), {&page, &page}));
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.pages.size(), 2u);
  for (const testing::PclPage& decoded : read.pages) {
    EXPECT_EQ(testing::Difference(page, decoded.dots), "");
    // The printer's method is unknown at a page's start (the job's codes
    // may have reset it).
    EXPECT_TRUE(decoded.method_set_before_rows);
  }
}

TEST(PclRasterTest, Pcl5UsesBothMethodsOnTheTestPage) {
  Bitmap page = MakeTestPage(637, 420);
  PclDecoding read = DecodePclRaster(EncodePages(
      PclRasterEncoder(PclLevel::k5, PclResolution::k300), {&page}));
  ASSERT_EQ(read.error, "");
  const std::vector<int>& methods = read.pages.at(0).methods_used;
  EXPECT_NE(std::count(methods.begin(), methods.end(), 2), 0);
  EXPECT_NE(std::count(methods.begin(), methods.end(), 3), 0);
  // The blank band, skipped.
  EXPECT_NE(read.pages[0].y_offsets, 0u);
}

TEST(PclRasterTest, TheSkippedLeftDotsAreLeftOut) {
  Bitmap page = MakeTestPage(300, 200);
  for (unsigned skip : {3u, 8u, 75u, 299u}) {
    PclDecoding read = DecodePclRaster(EncodePages(
        PclRasterEncoder(PclLevel::k5, PclResolution::k300), {&page}, skip));
    ASSERT_EQ(read.error, "") << skip;
    EXPECT_EQ(testing::Difference(testing::Crop(page, skip, 300 - skip),
                                  read.pages.at(0).dots),
              "")
        << "skip " << skip;
  }
}

TEST(PclRasterTest, PagesOfFewOrNoDotsAcross) {
  for (std::size_t width : {0u, 1u, 7u, 9u}) {
    Bitmap page(width, 5);
    if (width > 0) {
      page.Set(width - 1, 1);
      page.Set(0, 3);
    }
    for (Setting setting : kSettings) {
      PclDecoding read = DecodePclRaster(EncodePages(
          PclRasterEncoder(setting.level, setting.resolution), {&page}));
      ASSERT_EQ(read.error, "") << Named(setting) << ", " << width;
      EXPECT_EQ(testing::Difference(page, read.pages.at(0).dots), "")
          << Named(setting) << ", " << width;
    }
  }
}

TEST(PclRasterTest, ALongSkipIsSplitIntoTheRangeOfY) {
  Bitmap page(16, 40001);
  page.Set(3, 40000);
  PclDecoding read = DecodePclRaster(EncodePages(
      PclRasterEncoder(PclLevel::k5, PclResolution::k300), {&page}));
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(testing::Difference(page, read.pages.at(0).dots), "");
  EXPECT_EQ(read.pages[0].y_offsets, 2u);
}

TEST(PclRasterTest, APageWithOneLineIsAFewKilobytes) {
  // A letter page with a rule across it near the bottom, where every blank
  // row above it is sent.
  for (Setting setting : kSettings) {
    unsigned dpi = static_cast<unsigned>(setting.resolution);
    Bitmap page(dpi * 17 / 2, dpi * 11);
    page.FillRectangle(dpi / 4, page.height() - dpi / 2, page.width() - dpi / 2,
                       1);
    Bytes bytes = EncodePages(
        PclRasterEncoder(setting.level, setting.resolution), {&page});
    // PCL 4 sends each blank row as its 5 bytes; PCL 5 skips them all at once.
    std::size_t bound = setting.level == PclLevel::k4
                            ? 5 * page.height() + page.row_bytes() + 64
                            : 128;
    EXPECT_LE(bytes.size(), bound) << Named(setting);
    EXPECT_EQ(
        testing::Difference(page, DecodePclRaster(bytes).pages.at(0).dots), "");
  }
}

TEST(PclRasterTest, ABlankPageIsStillAPage) {
  Bitmap page(2550, 3300);
  for (Setting setting : kSettings) {
    PclDecoding read = DecodePclRaster(EncodePages(
        PclRasterEncoder(setting.level, setting.resolution), {&page, &page}));
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.pages.size(), 2u) << Named(setting);
    EXPECT_EQ(read.pages[0].rows_transferred, 0u) << Named(setting);
  }
}

}  // namespace
}  // namespace printer_app::raster
