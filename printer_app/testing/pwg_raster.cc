/*
 * Turns bitmaps of black dots into a PWG raster file through libcups. A header from
 * PwgPageHeader() fixes the size, depth and colour space, and WritePwgRaster() writes it before
 * each page, then the page's rows, which RowOf() puts in that form one at a time.
 */
#include "printer_app/testing/pwg_raster.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

namespace printer_app::test {

// "na_letter_8.5x11in" in "srgb_8" at 300 dpi gives 2550 by 3300 dots of 24 bits, 7650 bytes a
// line.
cups_page_header2_t PwgPageHeader(const std::string& media,
                                  const std::string& type, int x_dpi,
                                  int y_dpi) {
  cups_page_header2_t header;
  std::memset(&header, 0, sizeof header);
  cupsRasterInitPWGHeader(&header, pwgMediaForPWG(media.c_str()), type.c_str(),
                          x_dpi, y_dpi, "one-sided", "normal");
  return header;
}

namespace {

// The row of page at y in the header's form.
std::vector<unsigned char> RowOf(const cups_page_header2_t& header,
                                 const raster::testing::Bitmap& page,
                                 unsigned y) {
  // Starts as zeros, which is white already where a set value is ink.
  std::vector<unsigned char> row(header.cupsBytesPerLine);
  unsigned bytes_per_dot = header.cupsBitsPerPixel / 8;
  // In gray and RGB a set value is white; in K and CMYK, ink.
  cups_cspace_t space = header.cupsColorSpace;
  bool additive = space == CUPS_CSPACE_W || space == CUPS_CSPACE_SW ||
                  space == CUPS_CSPACE_RGB || space == CUPS_CSPACE_SRGB ||
                  space == CUPS_CSPACE_ADOBERGB;
  if (header.cupsBitsPerPixel != 1 && additive)
    std::memset(row.data(), 0xff, row.size());
  for (unsigned x = 0; x < header.cupsWidth; ++x) {
    // The bounds come first, so Get() is not asked for a dot outside the bitmap.
    if (x >= page.width() || y >= page.height() || !page.Get(x, y)) continue;
    if (header.cupsBitsPerPixel == 1) {
      // The leftmost dot is the highest bit: x = 10 sets 0x20 in byte 1.
      row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    } else {
      std::memset(row.data() + x * bytes_per_dot, additive ? 0x00 : 0xff,
                  bytes_per_dot);
    }
  }
  return row;
}

}  // namespace

bool WritePwgRaster(const std::string& path, const cups_page_header2_t& header,
                    const std::vector<raster::testing::Bitmap>& pages) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    ADD_FAILURE() << "cannot write " << path << ": " << std::strerror(errno);
    return false;
  }
  cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_WRITE_PWG);
  bool written = raster != nullptr;
  for (const raster::testing::Bitmap& page : pages) {
    // A copy for each page, as cupsRasterWriteHeader2() takes a pointer it may write through.
    cups_page_header2_t each = header;
    written = written && cupsRasterWriteHeader2(raster, &each);
    for (unsigned y = 0; written && y < header.cupsHeight; ++y) {
      std::vector<unsigned char> row = RowOf(header, page, y);
      // Once false, written ends this loop and skips the pages that follow.
      written = cupsRasterWritePixels(raster, row.data(),
                                      static_cast<unsigned>(row.size())) ==
                row.size();
    }
  }
  // cupsRasterClose() leaves the descriptor open, so it is closed separately, and an error that
  // shows only then still fails the write.
  if (raster != nullptr) cupsRasterClose(raster);
  if (close(fd) != 0) written = false;
  if (!written) ADD_FAILURE() << "cannot write the raster to " << path;
  return written;
}

}  // namespace printer_app::test
