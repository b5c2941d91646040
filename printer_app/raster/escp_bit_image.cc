/*
 * Gathers cut rows into a band as high as the print head and turns it on its side, from rows of
 * dots to columns of pins. WriteRow sends the band when it is full, EndPage what is left of it,
 * both through SendBand, which feeds the paper to band_top_ first. The band, its place and the
 * feed's place must start afresh with each page, so StartPage comes before any row.
 */
#include "printer_app/raster/escp_bit_image.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace printer_app::raster {

namespace {

// Eight rows of eight dots (row i in rows[i], its leftmost dot the high
// bit) turned into eight columns (column j in the result's [j], its top dot
// the high bit): the bit matrix's transpose, in three swaps of blocks.
std::array<std::uint8_t, 8> Transpose(const std::array<std::uint8_t, 8>& rows) {
  std::uint32_t top = std::uint32_t{rows[0]} << 24 |
                      std::uint32_t{rows[1]} << 16 |
                      std::uint32_t{rows[2]} << 8 | rows[3];
  std::uint32_t bottom = std::uint32_t{rows[4]} << 24 |
                         std::uint32_t{rows[5]} << 16 |
                         std::uint32_t{rows[6]} << 8 | rows[7];
  // Two by two blocks, then four by four, then the halves.
  std::uint32_t t = (top ^ (top >> 7)) & 0x00aa00aa;
  // t holds the bits that differ between two dots to be exchanged, 7 places apart (a row down, a
  // column left), so the XOR swaps each such pair.
  top ^= t ^ (t << 7);
  t = (bottom ^ (bottom >> 7)) & 0x00aa00aa;
  bottom ^= t ^ (t << 7);
  t = (top ^ (top >> 14)) & 0x0000cccc;
  top ^= t ^ (t << 14);
  t = (bottom ^ (bottom >> 14)) & 0x0000cccc;
  bottom ^= t ^ (t << 14);
  // The old top is still needed for its low halves, which go to columns 4 to 7, so the new one
  // waits in t.
  t = (top & 0xf0f0f0f0) | ((bottom >> 4) & 0x0f0f0f0f);
  bottom = ((top << 4) & 0xf0f0f0f0) | (bottom & 0x0f0f0f0f);
  top = t;
  return {static_cast<std::uint8_t>(top >> 24),
          static_cast<std::uint8_t>(top >> 16),
          static_cast<std::uint8_t>(top >> 8),
          static_cast<std::uint8_t>(top),
          static_cast<std::uint8_t>(bottom >> 24),
          static_cast<std::uint8_t>(bottom >> 16),
          static_cast<std::uint8_t>(bottom >> 8),
          static_cast<std::uint8_t>(bottom)};
}

}  // namespace

void EscpBitImageEncoder::StartPage(RowLayout layout, Bytes&) {
  cutter_.Start(layout, kMaxWidthDots);
  band_.assign(model_.band_rows * cutter_.row_bytes(), 0);
  rows_in_band_ = 0;
  band_top_ = 0;
  feed_.Restart();
}

void EscpBitImageEncoder::WriteRow(std::span<const std::uint8_t> row,
                                   Bytes& out) {
  std::span<const std::uint8_t> cut = cutter_.Cut(row);
  std::copy(
      cut.begin(), cut.end(),
      band_.begin() + static_cast<std::ptrdiff_t>(rows_in_band_ * cut.size()));
  if (++rows_in_band_ < model_.band_rows) return;
  SendBand(out);
  // Moved on after the band is sent, since SendBand feeds to the band's own top row.
  band_top_ += rows_in_band_;
  rows_in_band_ = 0;
}

void EscpBitImageEncoder::EndPage(Bytes& out) {
  if (rows_in_band_ > 0) {
    // The pins below the page's last row print nothing.
    std::fill(band_.begin() + static_cast<std::ptrdiff_t>(rows_in_band_ *
                                                          cutter_.row_bytes()),
              band_.end(), 0);
    SendBand(out);
  }
  rows_in_band_ = 0;
  out.push_back('\f');
}

void EscpBitImageEncoder::SendBand(Bytes& out) {
  std::size_t row_bytes = cutter_.row_bytes();
  // The band's last column with a black dot.
  std::size_t used_bytes = 0;
  // ORed over the rows that end at used_bytes: ends of 0x80 and 0x10 in the third byte give 0x90,
  // with four zeros at the right, so 16 + 8 - 4 = 20 columns.
  std::uint8_t last = 0;
  for (unsigned r = 0; r < model_.band_rows; ++r) {
    const std::uint8_t* row = band_.data() + r * row_bytes;
    std::size_t used = UsedLength({row, row_bytes});
    if (used > used_bytes) {
      used_bytes = used;
      last = row[used - 1];
    } else if (used == used_bytes && used > 0) {
      last |= row[used - 1];
    }
  }
  // Returns before FeedTo, so the feed's row stays where it was and the next band sent makes up
  // this one's height.
  if (used_bytes == 0) return;
  std::size_t columns = (used_bytes - 1) * 8 + 8 -
                        static_cast<std::size_t>(std::countr_zero(last));

  AppendLineFeed(feed_.FeedTo(band_top_), out);
  out.insert(out.end(), {'\r', 0x1b, '*', model_.bit_image_mode,
                         static_cast<std::uint8_t>(columns & 0xff),
                         static_cast<std::uint8_t>(columns >> 8)});
  unsigned column_bytes = ColumnBytes(model_);
  columns_.assign(columns * column_bytes, 0);
  for (unsigned group = 0; group < column_bytes; ++group) {
    const std::uint8_t* rows = band_.data() + group * 8 * row_bytes;
    for (std::size_t byte = 0; byte < used_bytes; ++byte) {
      std::array<std::uint8_t, 8> eight;
      for (unsigned i = 0; i < 8; ++i) eight[i] = rows[i * row_bytes + byte];
      std::array<std::uint8_t, 8> turned = Transpose(eight);
      std::size_t first = byte * 8;
      // Columns past the last black one are left out, as the data must be as long as the count
      // sent above says.
      for (std::size_t j = 0; j < 8 && first + j < columns; ++j)
        columns_[(first + j) * column_bytes + group] = turned[j];
    }
  }
  out.insert(out.end(), columns_.begin(), columns_.end());
}

}  // namespace printer_app::raster
