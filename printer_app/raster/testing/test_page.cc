#include "printer_app/raster/testing/test_page.h"

#include <algorithm>

namespace printer_app::raster::testing {

RowRange TestPageBlankBand(std::size_t height) {
  return {height / 2 - 40, height / 2 + 40};
}

Bitmap MakeTestPage(std::size_t width, std::size_t height) {
  Bitmap page(width, height);
  RowRange blank = TestPageBlankBand(height);
  std::size_t right = width - 1;

  // Above the blank band: the frame, and lines one dot wide inside it.
  std::size_t frame_bottom = blank.first - 2;
  for (std::size_t x = 2; x <= right - 2; ++x) {
    page.Set(x, 2);
    page.Set(x, frame_bottom);
  }
  for (std::size_t y = 2; y <= frame_bottom; ++y) {
    page.Set(2, y);
    page.Set(right - 2, y);
  }
  // Where 9-pin bands (8 rows) and 24-pin bands (24 rows) meet.
  for (std::size_t y : {7u, 8u, 23u, 24u, 47u, 48u})
    if (y < frame_bottom)
      for (std::size_t x = 10; x < width / 2; ++x) page.Set(x, y);
  // Down, on either side of a byte's edge, and on the row's first and
  // last dots.
  for (std::size_t y = 5; y < frame_bottom; ++y) {
    page.Set(7, y);
    page.Set(8, y);
    page.Set(0, y);
    page.Set(right, y);
  }
  // Slanting.
  for (std::size_t i = 0; i + 12 < frame_bottom && i + 12 < right; ++i)
    page.Set(12 + i, 12 + i / 2);

  // Below it: bars of widths 1 to 17, a solid bar, a fine pattern.
  std::size_t top = blank.end;
  std::size_t x = 3;
  for (std::size_t bar = 1; bar <= 17 && x + bar < width; ++bar) {
    page.FillRectangle(x, top, bar, (height - top) / 3);
    x += bar + bar % 5 + 1;
  }
  // The bars' top row just above the blank band too: the seed row a delta
  // after the band applies to must be the blank one.
  std::copy(page.Row(top).begin(), page.Row(top).end(),
            page.MutableRow(blank.first - 1).begin());
  std::size_t solid = top + (height - top) / 3 + 2;
  page.FillRectangle(0, solid, width, 5);
  for (std::size_t y = solid + 8; y < height - 2; ++y)
    for (std::size_t column = (y % 2); column < width; column += 2 + y % 3)
      page.Set(column, y);
  return page;
}

}  // namespace printer_app::raster::testing
