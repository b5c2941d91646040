// Rows of dots as the encoders take them, and the cut of each to the part
// of the page that is sent.
//
// A row is what libpappl's raster callbacks hand over for black_1 (one bit
// per dot, colour space K, "device black"): RowBytes(width) bytes, the
// leftmost dot in the high bit of the first byte, a set bit a black dot, and
// the unused low bits of the last byte, if any, of no meaning.
#ifndef PRINTER_APP_RASTER_DOT_ROW_H_
#define PRINTER_APP_RASTER_DOT_ROW_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace printer_app::raster {

// Where the encoders put what they send the printer: each call appends.
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t RowBytes(std::size_t width_dots) {
  return (width_dots + 7) / 8;
}

// The rows of a page: how many dots each has, and how many of them, at the
// left, the printer is not sent (a LaserJet's logical page, where its
// graphics start, lies a quarter of an inch in from the paper's left edge:
// 75 dots of a letter page's 2550 at 300 dpi, 71 of A4's 2480; a raster of
// the whole sheet lands where it was drawn with those left out).
struct RowLayout {
  unsigned width_dots = 0;
  unsigned left_skip_dots = 0;
};

// The length of row without its trailing zero bytes.
std::size_t UsedLength(std::span<const std::uint8_t> row);

// Cuts each row handed over to the dots the printer is sent: those after
// the skip, at most a maximum of them, the bits past the last one cleared,
// a row handed over short taken as white where it ends.
class RowCutter {
 public:
  void Start(RowLayout layout, std::size_t max_width_dots);
  std::size_t width_dots() const { return width_; }
  std::size_t row_bytes() const { return row_.size(); }
  // The row cut, valid until the next call.
  std::span<const std::uint8_t> Cut(std::span<const std::uint8_t> row);

 private:
  std::size_t skip_ = 0;
  std::size_t width_ = 0;
  Bytes row_;
};

}  // namespace printer_app::raster

#endif  // PRINTER_APP_RASTER_DOT_ROW_H_
