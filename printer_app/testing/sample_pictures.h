// Pictures the printer application's tests print beside the PWG raster
// of pwg_raster.h: the page of samples a suite prints, and a small
// grayscale PNG.
#ifndef PRINTER_APP_TESTING_SAMPLE_PICTURES_H_
#define PRINTER_APP_TESTING_SAMPLE_PICTURES_H_

#include <cups/raster.h>

#include <cstdint>
#include <string>
#include <vector>

#include "printer_app/raster/testing/bitmap.h"

namespace printer_app::test {

// A page of the header's size, white with black on it where a test can
// look for it: a frame an inch inside the page's edges, 1/30 inch thick,
// and a bar 1/6 inch high across its middle.
raster::testing::Bitmap SamplePage(const cups_page_header2_t& header);

// Writes an 8-bit grayscale PNG of width by height pixels (row by row,
// 0 black) to path. Empty when written, else what went wrong.
std::string WriteGrayPng(const std::string& path, int width, int height,
                         const std::vector<std::uint8_t>& pixels);

}  // namespace printer_app::test

#endif  // PRINTER_APP_TESTING_SAMPLE_PICTURES_H_
