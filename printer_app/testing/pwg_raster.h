// PWG raster streams of the tests' own pages, written with libcups, as a
// phone, a desktop or a print server sends them to a printer.
#ifndef PRINTER_APP_TESTING_PWG_RASTER_H_
#define PRINTER_APP_TESTING_PWG_RASTER_H_

#include <cups/raster.h>

#include <string>
#include <vector>

#include "printer_app/raster/testing/bitmap.h"

namespace printer_app::test {

// A page of media (a PWG name, "na_letter_8.5x11in") in type ("black_1",
// "sgray_8", "srgb_8") at the resolution.
cups_page_header2_t PwgPageHeader(const std::string& media,
                                  const std::string& type, int x_dpi,
                                  int y_dpi);

// Writes the pages, each of the header's size (a bitmap's dots beyond it
// left out, the rest white), black dots black in any type. False, with a
// failure noted, when the file cannot be written.
bool WritePwgRaster(const std::string& path, const cups_page_header2_t& header,
                    const std::vector<raster::testing::Bitmap>& pages);

}  // namespace printer_app::test

#endif  // PRINTER_APP_TESTING_PWG_RASTER_H_
