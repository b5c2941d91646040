// A page of dots for the tests: what is fed to an encoder, and what a
// decoder reads back. Rows are kept in the encoders' input form (the
// leftmost dot the high bit of the first byte, a set bit black).
#ifndef PRINTER_APP_RASTER_TESTING_BITMAP_H_
#define PRINTER_APP_RASTER_TESTING_BITMAP_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace printer_app::raster::testing {

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(std::size_t width, std::size_t height);

  std::size_t width() const { return width_; }
  std::size_t height() const { return height_; }
  std::size_t row_bytes() const { return (width_ + 7) / 8; }

  bool Get(std::size_t x, std::size_t y) const;
  // Grows the bitmap to hold (x, y).
  void Set(std::size_t x, std::size_t y, bool black = true);
  void FillRectangle(std::size_t x, std::size_t y, std::size_t width,
                     std::size_t height);
  std::span<const std::uint8_t> Row(std::size_t y) const;
  std::span<std::uint8_t> MutableRow(std::size_t y);
  // Dots to the right of width, and rows below height, are white.
  void Resize(std::size_t width, std::size_t height);
  std::size_t BlackDots() const;

 private:
  std::size_t width_ = 0;
  std::size_t height_ = 0;
  std::vector<std::uint8_t> dots_;
};

// Where two pages differ, the white beyond either's edges counted as
// white: empty when they do not, else the first dot that does and how
// many do.
std::string Difference(const Bitmap& expected, const Bitmap& actual);

// The dots of page from x on, as many as width, the rest white: what a
// printer is sent of rows whose first x dots are skipped.
Bitmap Crop(const Bitmap& page, std::size_t x, std::size_t width);

}  // namespace printer_app::raster::testing

#endif  // PRINTER_APP_RASTER_TESTING_BITMAP_H_
