/*
 * Keeps a page as packed rows of one bit a dot, and compares and crops such pages. A row is found
 * at y * row_bytes(), so a change of width means laying the rows out anew, which Resize does.
 * Reading outside the page gives white and setting a black dot there enlarges it, so Difference
 * can take pages of unequal size and FillRectangle can draw past the edge.
 */
#include "printer_app/raster/testing/bitmap.h"

#include <algorithm>

namespace printer_app::raster::testing {

// row_bytes() reads width_, so width_ has to stay declared before dots_.
Bitmap::Bitmap(std::size_t width, std::size_t height)
    : width_(width), height_(height), dots_(row_bytes() * height, 0) {}

bool Bitmap::Get(std::size_t x, std::size_t y) const {
  if (x >= width_ || y >= height_) return false;
  return (dots_[y * row_bytes() + x / 8] >> (7 - x % 8)) & 1;
}

void Bitmap::Set(std::size_t x, std::size_t y, bool black) {
  if (x >= width_ || y >= height_) {
    // White outside the page is what Get reports already, so nothing needs to grow.
    if (!black) return;
    // Each side only grows: a dot at (9, 0) makes an 8 by 5 page 10 by 5.
    Resize(std::max(width_, x + 1), std::max(height_, y + 1));
  }
  std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
  std::uint8_t& byte = dots_[y * row_bytes() + x / 8];
  byte = black ? byte | bit : byte & static_cast<std::uint8_t>(~bit);
}

void Bitmap::FillRectangle(std::size_t x, std::size_t y, std::size_t width,
                           std::size_t height) {
  for (std::size_t row = y; row < y + height; ++row)
    for (std::size_t column = x; column < x + width; ++column) Set(column, row);
}

std::span<const std::uint8_t> Bitmap::Row(std::size_t y) const {
  return {dots_.data() + y * row_bytes(), row_bytes()};
}

// The view is of the bitmap's own storage, so a Set that grows the page or a Resize may leave it
// dangling.
std::span<std::uint8_t> Bitmap::MutableRow(std::size_t y) {
  return {dots_.data() + y * row_bytes(), row_bytes()};
}

void Bitmap::Resize(std::size_t width, std::size_t height) {
  if (width == width_) {
    // Rows added or taken at the bottom, the storage growing as a
    // vector's does.
    dots_.resize(row_bytes() * height, 0);
    height_ = height;
    return;
  }
  Bitmap resized(width, height);
  std::size_t bytes = std::min(row_bytes(), resized.row_bytes());
  for (std::size_t y = 0; y < std::min(height, height_); ++y)
    std::copy_n(dots_.begin() + static_cast<std::ptrdiff_t>(y * row_bytes()),
                bytes,
                resized.dots_.begin() +
                    static_cast<std::ptrdiff_t>(y * resized.row_bytes()));
  // The dots past the narrower width, white.
  std::size_t narrower = std::min(width, width_);
  // The byte the edge falls in was copied whole, and may hold dots cut off or bits written past
  // the old width through MutableRow. At 13 dots the mask is 0xf8, which keeps the five dots in
  // use.
  if (narrower % 8 != 0)
    for (std::size_t y = 0; y < resized.height_; ++y)
      resized.dots_[y * resized.row_bytes() + narrower / 8] &=
          static_cast<std::uint8_t>(0xff << (8 - narrower % 8));
  *this = std::move(resized);
}

std::size_t Bitmap::BlackDots() const {
  std::size_t count = 0;
  for (std::size_t y = 0; y < height_; ++y)
    for (std::size_t x = 0; x < width_; ++x) count += Get(x, y);
  return count;
}

std::string Difference(const Bitmap& expected, const Bitmap& actual) {
  std::size_t width = std::max(expected.width(), actual.width());
  std::size_t height = std::max(expected.height(), actual.height());
  std::size_t count = 0;
  std::string first;
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      bool want = expected.Get(x, y);
      if (want == actual.Get(x, y)) continue;
      // Only the first difference is described, in reading order; the rest are just counted.
      if (count++ == 0)
        first = "dot (" + std::to_string(x) + ", " + std::to_string(y) +
                ") should be " + (want ? "black" : "white");
    }
  }
  if (count == 0) return {};
  return first + "; " + std::to_string(count) + " dots differ";
}

Bitmap Crop(const Bitmap& page, std::size_t x, std::size_t width) {
  Bitmap cropped(width, page.height());
  // Columns stay below width, so Set never enlarges the cropped page.
  for (std::size_t y = 0; y < page.height(); ++y)
    for (std::size_t column = 0; column < width; ++column)
      if (page.Get(x + column, y)) cropped.Set(column, y);
  return cropped;
}

}  // namespace printer_app::raster::testing
