/*
 * Steps through the bytes in one loop, tracking the head's place on the page. A feed adds to the
 * way down, CR goes back to the left margin, and a band turns the way down into a row and sets its
 * dots there. FF moves the page into the result and clears this state for the next. The first
 * error ends the reading, with the pages ended before it still in the result.
 */
#include "printer_app/raster/testing/escp_bit_image_decoder.h"

namespace printer_app::raster::testing {

namespace {

struct Head {
  std::uint8_t mode;
  unsigned pins;
  unsigned units_per_row;  // feed units from one row of dots to the next
};

Head HeadOf(EscpHead head) {
  return head == EscpHead::k9Pin ? Head{1, 8, 216 / 72} : Head{39, 24, 1};
}

}  // namespace

EscpDecoding DecodeEscpBitImages(std::span<const std::uint8_t> bytes,
                                 EscpHead which) {
  Head head = HeadOf(which);
  EscpDecoding result;
  EscpPage page;
  bool open = false;
  std::size_t down = 0;     // feed units from the top of the page
  std::size_t across = 0;   // columns from the left margin
  std::size_t covered = 0;  // rows the bands so far have printed
  std::size_t at = 0;
  auto fail = [&](const std::string& why) {
    result.error = why + " (at byte " + std::to_string(at) + ")";
    return result;
  };
  while (at < bytes.size()) {
    std::uint8_t byte = bytes[at++];
    if (byte == '\f') {
      result.pages.push_back(std::move(page));
      page = EscpPage{};
      open = false;
      down = across = covered = 0;
      continue;
    }
    // Set by whatever is not FF, so that bytes after the last FF are an error at the end, while an
    // FF alone gives a blank page.
    open = true;
    if (byte == '\r') {
      across = 0;
      continue;
    }
    if (byte != 0x1b)
      return fail("a byte outside any command: " + std::to_string(byte));
    if (at >= bytes.size()) return fail("ESC at the end");
    std::uint8_t command = bytes[at++];
    if (command == 'J') {
      if (at >= bytes.size()) return fail("ESC J cut short");
      page.feeds.push_back(bytes[at]);
      down += bytes[at++];
      continue;
    }
    if (command != '*')
      return fail("an unknown command ESC " + std::to_string(command));
    if (bytes.size() - at < 3) return fail("ESC * cut short");
    if (bytes[at] != head.mode)
      return fail("bit image mode " + std::to_string(bytes[at]));
    // Low byte first: 0x40, 0x01 is 64 + 256 = 320 columns.
    std::size_t columns = bytes[at + 1] + 256u * bytes[at + 2];
    at += 3;
    std::size_t column_bytes = head.pins / 8;
    if (bytes.size() - at < columns * column_bytes)
      return fail("a band's columns cut short");
    if (across != 0) return fail("a band not at the left margin");
    // On a 9-pin head three units make a row: 24 units down is row 8, 25 lies between two rows.
    if (down % head.units_per_row != 0) return fail("a band between two rows");
    std::size_t top = down / head.units_per_row;
    if (top < covered) return fail("a band over the band before");
    for (std::size_t column = 0; column < columns; ++column) {
      for (std::size_t k = 0; k < column_bytes; ++k) {
        std::uint8_t pins = bytes[at++];
        // The top bit is the uppermost pin: on a 24-pin head 0x80 in a column's second byte is row
        // top + 8.
        for (unsigned bit = 0; bit < 8; ++bit)
          if ((pins >> (7 - bit)) & 1) page.dots.Set(column, top + k * 8 + bit);
      }
    }
    across += columns;
    // Blank pins count as covered too.
    covered = top + head.pins;
    ++page.bands;
  }
  if (open) return fail("the last page was not ended with FF");
  return result;
}

}  // namespace printer_app::raster::testing
