/*
 * Judges raster pages against a driver's limits and sets where a LaserJet's graphics start, from
 * dots and dpi alone. Sizes are turned into hundredths of a millimetre, so pages at different
 * resolutions are held to the same paper. PageRefusal tries the resolution first, then the
 * driver's media. The left skip and the page setup rest on one width test, so they agree on the
 * paper.
 */
#include "printer_app/graphics_page.h"

#include <cstdio>

namespace printer_app {
namespace {

// A page's length in hundredths of millimetres.
long long Hundredths(unsigned dots, int dpi) {
  // Widened before the multiplication, which would pass 32 bits at about 1.7 million dots. The
  // division cuts: 2480 dots at 300 dpi give 20997.
  return dpi > 0 ? static_cast<long long>(dots) * 2540 / dpi : 0;
}

bool IsA4Wide(const RasterPage& page) {
  // Nearer A4's 210 mm than letter's 215.9 mm.
  return Hundredths(page.width_dots, page.resolution.x) <
         (kA4.width + kLetter.width) / 2;
}

std::string Inches(long long hundredths) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f",
                static_cast<double>(hundredths) / 2540);
  return text;
}

}  // namespace

std::vector<Resolution> PictureResolutions(const Driver& driver) {
  if (driver.graphics == Graphics::kPclRaster)
    return {{75, 75}, {150, 150}, {300, 300}};
  return {{driver.resolution_x, driver.resolution_y}};
}

Resolution DefaultPictureResolution(const Driver& driver) {
  if (driver.graphics == Graphics::kPclRaster) return {150, 150};
  return {driver.resolution_x, driver.resolution_y};
}

std::string PageRefusal(const Driver& driver, const RasterPage& page) {
  bool printed = false;
  for (const Resolution& each : PictureResolutions(driver))
    printed = printed || each == page.resolution;
  // Tested ahead of the resolution, so a text printer gives this reason whatever the page's dpi.
  if (driver.graphics == Graphics::kNone) {
    return "this printer prints text only, not pictures";
  }
  if (!printed) {
    std::string why = "a page at " + std::to_string(page.resolution.x) + "x" +
                      std::to_string(page.resolution.y) +
                      " dpi: this printer prints pictures at";
    for (const Resolution& each : PictureResolutions(driver))
      why += " " + std::to_string(each.x) + "x" + std::to_string(each.y);
    return why + " dpi";
  }
  int widest = 0, longest = 0;
  for (const Media& media : MediaOf(driver)) {
    if (media.width > widest) widest = media.width;
    if (media.length > longest) longest = media.length;
  }
  long long width = Hundredths(page.width_dots, page.resolution.x);
  long long length = Hundredths(page.height_dots, page.resolution.y);
  // A dot's rounding over: still the paper.
  long long slack =
      2540 / (page.resolution.x < page.resolution.y ? page.resolution.x
                                                    : page.resolution.y) +
      1;
  // At 180 dpi the slack is 2540 / 180 + 1 = 15, so 2161 dots (30494) still pass as a 12 inch form
  // (30480).
  if (width > widest + slack || length > longest + slack)
    return "a page of " + Inches(width) + " by " + Inches(length) +
           " inches, larger than any paper this printer takes (at most " +
           Inches(widest) + " by " + Inches(longest) + ")";
  return {};
}

unsigned LaserJetLeftSkip(const RasterPage& page) {
  unsigned at300 = IsA4Wide(page) ? 71 : 75;
  // Adding 150 rounds to the nearest dot: letter at 150 dpi gives 11400 / 300 = 38.
  return (at300 * static_cast<unsigned>(page.resolution.x) + 150) / 300;
}

int PclPageSize(const RasterPage& page) { return IsA4Wide(page) ? 26 : 2; }

std::string PclPageSetup(const RasterPage& page) {
  return "\x1b&l" + std::to_string(PclPageSize(page)) + "A\x1b&l0E";
}

}  // namespace printer_app
