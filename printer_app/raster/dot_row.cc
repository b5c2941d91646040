/*
 * Finds where a row's black ends and cuts rows to the dots sent. Start fixes the skip, the width
 * and the buffer's size for a page; Cut then fills that one buffer anew for each row.
 */
#include "printer_app/raster/dot_row.h"

#include <algorithm>
#include <cstring>

namespace printer_app::raster {

std::size_t UsedLength(std::span<const std::uint8_t> row) {
  std::size_t used = row.size();
  while (used > 0 && row[used - 1] == 0) --used;
  return used;
}

void RowCutter::Start(RowLayout layout, std::size_t max_width_dots) {
  // Held to the row's width, or the subtraction below would wrap: a skip of 12 on 10 dots leaves
  // none.
  skip_ = std::min(layout.left_skip_dots, layout.width_dots);
  width_ = std::min<std::size_t>(layout.width_dots - skip_, max_width_dots);
  row_.assign(RowBytes(width_), 0);
}

std::span<const std::uint8_t> RowCutter::Cut(
    std::span<const std::uint8_t> row) {
  std::size_t first = skip_ / 8;
  unsigned shift = skip_ % 8;
  std::size_t count = row_.size();
  std::size_t given = row.size() > first ? row.size() - first : 0;
  const std::uint8_t* from = row.data() + (given > 0 ? first : 0);
  if (shift == 0) {
    std::size_t copied = std::min(count, given);
    if (copied > 0) std::memcpy(row_.data(), from, copied);
    std::fill(row_.begin() + static_cast<std::ptrdiff_t>(copied), row_.end(),
              0);
  } else {
    // A skip of 3 turns 0xb3 0x55 into 0x98 | 0x02 = 0x9a, then 0xa8.
    for (std::size_t i = 0; i < count; ++i) {
      unsigned high = i < given ? from[i] : 0;
      unsigned low = i + 1 < given ? from[i + 1] : 0;
      row_[i] =
          static_cast<std::uint8_t>((high << shift) | (low >> (8 - shift)));
    }
  }
  // Twelve dots keep the bits 0xf0 of their second byte.
  if (width_ % 8 != 0)
    row_[count - 1] &= static_cast<std::uint8_t>(0xff << (8 - width_ % 8));
  return row_;
}

}  // namespace printer_app::raster
