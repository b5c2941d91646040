// Which pages a printer prints, and where a LaserJet's graphics start.
#include "printer_app/graphics_page.h"

#include <gtest/gtest.h>

#include <string>

#include "printer_app/drivers.h"

namespace printer_app {
namespace {

TEST(GraphicsPageTest, APageIsPrintedAtTheHeadsResolutionOnPaperItTakes) {
  const Driver& e24 = *FindDriver(kEscp24PinDriver);
  const Driver& e9 = *FindDriver(kEscp9PinDriver);
  const Driver& lj = *FindDriver(kLaserJetDriver);
  const Driver& native = *FindDriver(kNativeDriver);
  struct Case {
    const char* what;
    const Driver& driver;
    RasterPage page;
    std::string refusal;  // a part of it; empty: printed
  };
  // The LaserJet's 3600 dots at 300 dpi are 30480 hundredths of a millimetre, beyond A4's 29700
  // and a slack of 9. Its 200 dpi row would fit the paper, so only the resolution can refuse it.
  const Case cases[] = {
      {"letter at 180 dpi", e24, {1530, 1980, {180, 180}}, ""},
      {"a 12 inch form, a dot over", e24, {1530, 2161, {180, 180}}, ""},
      {"legal, 14 inches", e24, {1530, 2520, {180, 180}}, "larger than any"},
      {"letter at 120 by 72", e9, {1020, 792, {120, 72}}, ""},
      {"the 24-pin's resolution on a 9-pin", e9, {1530, 1980, {180, 180}},
       "prints pictures at 120x72 dpi"},
      {"A4 at 300", lj, {2480, 3508, {300, 300}}, ""},
      {"a 12 inch form on the LaserJet", lj, {2550, 3600, {300, 300}},
       "at most 8.50 by 11.69"},
      {"200 dpi", lj, {1700, 2200, {200, 200}}, "75x75 150x150 300x300"},
      {"any picture on the native printer", native, {480, 792, {60, 72}},
       "text only"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    std::string why = PageRefusal(each.driver, each.page);
    // An empty refusal is compared whole: a search for an empty string succeeds in any text, so a
    // wrongly refused page would pass the test.
    if (each.refusal.empty()) {
      EXPECT_EQ(why, "");
    } else {
      EXPECT_NE(why.find(each.refusal), std::string::npos) << why;
    }
  }
}

// Skip and setup are checked together because one width decides both: 2480 dots at 300 dpi are
// 20997, under the midpoint of 21295, so A4; 2550 are 21590, so letter.
TEST(GraphicsPageTest, ALaserJetsGraphicsStartAQuarterInchIn) {
  struct Case {
    RasterPage page;
    unsigned skip;
    std::string setup;
  };
  // The lower resolutions show the rounding: 37.5 becomes 38 on letter at 150 dpi, and 17.75
  // becomes 18 on A4 at 75 dpi.
  const Case cases[] = {
      {{2550, 3300, {300, 300}}, 75, "\x1b&l2A\x1b&l0E"},
      {{1275, 1650, {150, 150}}, 38, "\x1b&l2A\x1b&l0E"},
      {{2480, 3508, {300, 300}}, 71, "\x1b&l26A\x1b&l0E"},
      {{620, 877, {75, 75}}, 18, "\x1b&l26A\x1b&l0E"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.page.width_dots);
    EXPECT_EQ(LaserJetLeftSkip(each.page), each.skip);
    EXPECT_EQ(PclPageSetup(each.page), each.setup);
  }
}

}  // namespace
}  // namespace printer_app
