// The units of ESC/P bit images, and the vertical arithmetic: which rows a
// band of pins covers, and how far the paper is fed to reach a row.
//
// 24-pin: ESC * 39, 180 dots per inch across, 24 pins 1/180 inch apart,
//         three bytes a column; ESC J n feeds n/180 inch.
// 9-pin:  ESC * 1, 120 dots per inch across, 8 pins 1/72 inch apart,
//         one byte a column; ESC J n feeds n/216 inch, 3 a row.
// In each column byte the top pin is the high bit.
#ifndef PRINTER_APP_RASTER_ESCP_UNITS_H_
#define PRINTER_APP_RASTER_ESCP_UNITS_H_

#include <cstdint>

#include "printer_app/raster/dot_row.h"

namespace printer_app::raster {

struct EscpBitImageModel {
  unsigned horizontal_dpi;
  unsigned vertical_dpi;
  unsigned band_rows;  // the pins a band prints with
  unsigned feed_units_per_inch;
  std::uint8_t bit_image_mode;  // the m of ESC * m nL nH
};

inline constexpr EscpBitImageModel kEscp24Pin{180, 180, 24, 180, 39};
inline constexpr EscpBitImageModel kEscp9Pin{120, 72, 8, 216, 1};

constexpr unsigned ColumnBytes(const EscpBitImageModel& model) {
  return model.band_rows / 8;
}

// Where the paper stands on a page, as a row of the page's raster, and the
// feed to a later row. Each feed is the difference of two places taken from
// the top of the page, so that a scale of rows to units that is not whole
// never adds up its rounding.
class PaperFeed {
 public:
  constexpr PaperFeed(unsigned rows_per_inch, unsigned units_per_inch)
      : rows_per_inch_(rows_per_inch), units_per_inch_(units_per_inch) {}

  // At the top of a page.
  void Restart() { row_ = 0; }
  unsigned row() const { return row_; }
  // The units from here to row (none for a row not below), and the paper
  // then there.
  unsigned FeedTo(unsigned row);

 private:
  std::uint64_t UnitsAt(unsigned row) const;

  unsigned rows_per_inch_;
  unsigned units_per_inch_;
  unsigned row_ = 0;
};

// ESC J n for units, as many as it takes: n is at most 255.
void AppendLineFeed(unsigned units, Bytes& out);

}  // namespace printer_app::raster

#endif  // PRINTER_APP_RASTER_ESCP_UNITS_H_
