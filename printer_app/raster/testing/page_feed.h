// Feeds pages to an encoder as libpappl's raster callbacks would: a start,
// each row in turn, an end. For the tests and the fuzz target.
#ifndef PRINTER_APP_RASTER_TESTING_PAGE_FEED_H_
#define PRINTER_APP_RASTER_TESTING_PAGE_FEED_H_

#include <initializer_list>

#include "printer_app/raster/dot_row.h"
#include "printer_app/raster/testing/bitmap.h"

namespace printer_app::raster::testing {

template <typename Encoder>
void FeedPage(Encoder& encoder, const Bitmap& page, Bytes& out,
              unsigned left_skip_dots = 0) {
  encoder.StartPage({static_cast<unsigned>(page.width()), left_skip_dots}, out);
  for (std::size_t y = 0; y < page.height(); ++y)
    encoder.WriteRow(page.Row(y), out);
  encoder.EndPage(out);
}

template <typename Encoder>
Bytes EncodePages(Encoder encoder, std::initializer_list<const Bitmap*> pages,
                  unsigned left_skip_dots = 0) {
  Bytes out;
  for (const Bitmap* page : pages)
    FeedPage(encoder, *page, out, left_skip_dots);
  return out;
}

}  // namespace printer_app::raster::testing

#endif  // PRINTER_APP_RASTER_TESTING_PAGE_FEED_H_
