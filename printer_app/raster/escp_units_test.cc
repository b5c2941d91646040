#include "printer_app/raster/escp_units.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace printer_app::raster {
namespace {

TEST(PaperFeedTest, EachBandIsFedExactlyItsHeight) {
  PaperFeed nine(kEscp9Pin.vertical_dpi, kEscp9Pin.feed_units_per_inch);
  EXPECT_EQ(nine.FeedTo(8), 24u);  // 8/72 inch in 1/216
  EXPECT_EQ(nine.FeedTo(24), 48u);
  PaperFeed twenty_four(kEscp24Pin.vertical_dpi,
                        kEscp24Pin.feed_units_per_inch);
  EXPECT_EQ(twenty_four.FeedTo(24), 24u);
  EXPECT_EQ(twenty_four.FeedTo(96), 72u);
  EXPECT_EQ(twenty_four.row(), 96u);
}

TEST(PaperFeedTest, NoDriftOverAPage) {
  // Each step fed on its own and added up is the whole page's feed, for a
  // scale whole or not, by bands or by single rows.
  struct Case {
    unsigned rows_per_inch;
    unsigned units_per_inch;
    unsigned step;
    unsigned steps;
    unsigned total;
  } cases[] = {
      {72, 216, 8, 99, 11 * 216},     // a 9-pin's 11-inch page, by bands
      {72, 216, 1, 792, 11 * 216},    // and row by row
      {180, 180, 24, 83, 1992},       // a 24-pin's, by bands
      {144, 216, 1, 1584, 11 * 216},  // one and a half units a row
      {7, 180, 1, 77, 11 * 180},      // 25.714... units a row
      {300, 216, 7, 1000, 5040},      // 7000 rows: 23.33 inches
  };
  for (const Case& c : cases) {
    PaperFeed feed(c.rows_per_inch, c.units_per_inch);
    unsigned total = 0;
    for (unsigned i = 1; i <= c.steps; ++i) total += feed.FeedTo(i * c.step);
    EXPECT_EQ(total, c.total)
        << c.rows_per_inch << "/" << c.units_per_inch << " by " << c.step;
  }
}

TEST(PaperFeedTest, NeverBackAndAfreshEachPage) {
  PaperFeed feed(72, 216);
  feed.FeedTo(16);
  EXPECT_EQ(feed.FeedTo(8), 0u);
  EXPECT_EQ(feed.FeedTo(16), 0u);
  EXPECT_EQ(feed.row(), 16u);
  feed.Restart();
  EXPECT_EQ(feed.FeedTo(8), 24u);
}

TEST(LineFeedTest, AtMost255AFeed) {
  struct Case {
    unsigned units;
    std::string_view bytes;
  } cases[] = {
      {0, ""},
      {24, "\x1bJ\x18"},
      {255, "\x1bJ\xff"},
      {256, "\x1bJ\xff\x1bJ\x01"},
      {600, "\x1bJ\xff\x1bJ\xff\x1bJ\x5a"},
  };
  for (const Case& c : cases) {
    Bytes out;
    AppendLineFeed(c.units, out);
    EXPECT_EQ(std::string(out.begin(), out.end()), c.bytes) << c.units;
  }
}

}  // namespace
}  // namespace printer_app::raster
