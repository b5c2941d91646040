// The test page every encoder is given: lines one dot wide (across, down,
// slanting, on the first and last dots of a row, on the rows where bands
// meet), a frame, bars of many widths and a solid one, a fine pattern, and
// a blank band across the page's middle, more than two bands of either
// ESC/P printer high, with the same row on either side of it.
#ifndef PRINTER_APP_RASTER_TESTING_TEST_PAGE_H_
#define PRINTER_APP_RASTER_TESTING_TEST_PAGE_H_

#include <cstddef>

#include "printer_app/raster/testing/bitmap.h"

namespace printer_app::raster::testing {

// At least 64 by 160 dots.
Bitmap MakeTestPage(std::size_t width, std::size_t height);

// The rows of the blank band of a page of that height.
struct RowRange {
  std::size_t first;
  std::size_t end;
};
RowRange TestPageBlankBand(std::size_t height);

}  // namespace printer_app::raster::testing

#endif  // PRINTER_APP_RASTER_TESTING_TEST_PAGE_H_
