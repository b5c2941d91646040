/*
 * Turns rows of a page into feed units, and units into ESC J commands.
 */
#include "printer_app/raster/escp_units.h"

#include <algorithm>

namespace printer_app::raster {

std::uint64_t PaperFeed::UnitsAt(unsigned row) const {
  // To the nearest unit.
  return (std::uint64_t{row} * units_per_inch_ + rows_per_inch_ / 2) /
         rows_per_inch_;
}

unsigned PaperFeed::FeedTo(unsigned row) {
  if (row <= row_) return 0;
  // At 7 rows and 180 units an inch, rows 1 and 2 lie at 26 and 51, so the second step feeds 25.
  auto units = static_cast<unsigned>(UnitsAt(row) - UnitsAt(row_));
  row_ = row;
  return units;
}

void AppendLineFeed(unsigned units, Bytes& out) {
  while (units > 0) {
    unsigned step = std::min(units, 255u);
    out.insert(out.end(), {0x1b, 'J', static_cast<std::uint8_t>(step)});
    units -= step;
  }
}

}  // namespace printer_app::raster
