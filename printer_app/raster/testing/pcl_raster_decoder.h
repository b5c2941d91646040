// Reads PCL raster graphics back into pages of dots, as a LaserJet prints
// them: the tests' own reading, written apart from the encoder.
//
// Takes escape sequences in their combined form (ESC * b 2 m 10 W ...);
// knows the cursor's ESC * p # X / # Y (in 1/300 inch), ESC * t # R,
// ESC * r # A, ESC * r B and C, ESC * b # M (methods 0 to 3), # W and # Y,
// ESC E, the page's format (ESC & l # A page size, # E top margin, # X
// copies, outside graphics), and FF, which ends a page. The seed row of delta
// rows is the last row transferred in whatever method, all zero at the start of
// graphics, after a Y offset and at the end of graphics; in method 3 a transfer
// of no bytes repeats it. Anything else, or a transfer cut short, is an error.
#ifndef PRINTER_APP_RASTER_TESTING_PCL_RASTER_DECODER_H_
#define PRINTER_APP_RASTER_TESTING_PCL_RASTER_DECODER_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "printer_app/raster/testing/bitmap.h"

namespace printer_app::raster::testing {

struct PclPage {
  Bitmap dots;  // at the resolution the graphics were sent in
  unsigned resolution = 0;
  // Each ESC * b # M that set the method an earlier one on the page had
  // set already.
  std::size_t needless_method_changes = 0;
  std::vector<int> methods_used;  // of each row transferred, in order
  // Whether the page set its method before its first row, rather than
  // taking the one the page before left.
  bool method_set_before_rows = false;
  std::size_t y_offsets = 0;
  std::size_t rows_transferred = 0;
  // The page's format commands before and on it, as "&l2A&l0E".
  std::string page_format;
};

struct PclDecoding {
  std::vector<PclPage> pages;
  std::string error;  // empty when everything was read
};

PclDecoding DecodePclRaster(std::span<const std::uint8_t> bytes);

}  // namespace printer_app::raster::testing

#endif  // PRINTER_APP_RASTER_TESTING_PCL_RASTER_DECODER_H_
