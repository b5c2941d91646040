/*
 * Holds the cut and the trailing-zero trim to bytes worked out by hand, among them a skip within a
 * byte, a skip past the row's end and rows handed over short.
 */
#include "printer_app/raster/dot_row.h"

#include <gtest/gtest.h>

#include <vector>

namespace printer_app::raster {
namespace {

using Row = std::vector<std::uint8_t>;

// With 24 dots and a skip of 5, 19 dots in three bytes are left: 0xff 0x81 gives 0xe0 | 0x10 =
// 0xf0, then 0x20, and 0x00 where nothing was given.
TEST(RowCutterTest, SendsTheDotsAfterTheSkipAndWhiteBeyondTheRow) {
  struct Case {
    const char* what;
    RowLayout layout;
    std::size_t max_width;
    Row given;
    Row sent;
  } cases[] = {
      {"the bits past the last dot cleared",
       {12, 0},
       100,
       {0xff, 0xff},
       {0xff, 0xf0}},
      {"a skip within a byte", {16, 3}, 100, {0xb3, 0x55}, {0x9a, 0xa8}},
      {"a skip of whole bytes", {20, 8}, 100, {0xaa, 0x0f, 0xf1}, {0x0f, 0xf0}},
      {"a row handed over short", {16, 0}, 100, {0xff}, {0xff, 0x00}},
      {"a row handed over short, with a skip",
       {24, 5},
       100,
       {0xff, 0x81},
       {0xf0, 0x20, 0x00}},
      {"a skip of the whole row", {10, 12}, 100, {0xff, 0xff}, {}},
      {"cut to the most sent", {20, 0}, 10, {0xff, 0xff, 0xff}, {0xff, 0xc0}},
      {"an empty row", {0, 0}, 100, {}, {}},
  };
  for (const Case& c : cases) {
    RowCutter cutter;
    cutter.Start(c.layout, c.max_width);
    std::span<const std::uint8_t> cut = cutter.Cut(c.given);
    EXPECT_EQ(Row(cut.begin(), cut.end()), c.sent) << c.what;
    EXPECT_EQ(cutter.row_bytes(), c.sent.size()) << c.what;
  }
}

TEST(RowCutterTest, EachRowCutAfreshWhatTheRowBeforeLeft) {
  RowCutter cutter;
  cutter.Start({16, 0}, 100);
  cutter.Cut(Row{0xff, 0xff});
  // The second row is a byte short, so a stale 0xff would show in the last byte. The span points
  // into the cutter's buffer, so it outlives the temporary row.
  std::span<const std::uint8_t> cut = cutter.Cut(Row{0x01});
  EXPECT_EQ(Row(cut.begin(), cut.end()), (Row{0x01, 0x00}));
}

TEST(UsedLengthTest, LeavesOutTrailingZeroBytesOnly) {
  EXPECT_EQ(UsedLength(Row{}), 0u);
  EXPECT_EQ(UsedLength(Row{0, 0}), 0u);
  EXPECT_EQ(UsedLength(Row{0, 1, 0, 0}), 2u);
  EXPECT_EQ(UsedLength(Row{1, 0, 1}), 3u);
}

}  // namespace
}  // namespace printer_app::raster
