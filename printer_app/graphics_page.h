// What a picture's pages are printed at, and which pages a printer can
// print: plain rules over the drivers' rows, apart from libpappl.
#ifndef PRINTER_APP_GRAPHICS_PAGE_H_
#define PRINTER_APP_GRAPHICS_PAGE_H_

#include <string>
#include <string_view>
#include <vector>

#include "printer_app/drivers.h"

namespace printer_app {

struct Resolution {
  int x = 0;  // dots per inch
  int y = 0;
  friend bool operator==(const Resolution&, const Resolution&) = default;
};

// The resolutions the driver's printers print pictures at, from low to
// high: the LaserJet's 75, 150 and 300 dpi, an ESC/P printer's head's own;
// a text printer's raster resolution, which libpappl asks of every
// printer, for the native one.
std::vector<Resolution> PictureResolutions(const Driver& driver);

// The resolution the driver's printers say they print pictures at by
// default: the LaserJet's 150 dpi, which a base LaserJet II's memory holds
// a page of; an ESC/P printer's head's own. A job's print-quality chooses
// among them as libpappl does (draft the lowest, normal the middle one,
// high the highest), or its printer-resolution.
Resolution DefaultPictureResolution(const Driver& driver);

// A page of raster as it reaches the driver.
struct RasterPage {
  unsigned width_dots = 0;
  unsigned height_dots = 0;
  Resolution resolution;
};

// Why the page cannot be printed: a resolution the printer does not print
// at, or a page wider or longer than any paper it takes; empty when it
// can be.
std::string PageRefusal(const Driver& driver, const RasterPage& page);

// The dots at the left of a LaserJet page that lie outside its logical
// page (where its graphics start): a quarter inch on letter paper, 71 of
// 300 dots on A4.
unsigned LaserJetLeftSkip(const RasterPage& page);

// PCL's page size (ESC & l # A) for the page: A4 (26) for a page as wide
// as A4, US letter (2) for any other.
int PclPageSize(const RasterPage& page);

// What a LaserJet is sent before a picture's page: its page size, and no
// top margin, so that the graphics' top row is the logical page's.
std::string PclPageSetup(const RasterPage& page);

}  // namespace printer_app

#endif  // PRINTER_APP_GRAPHICS_PAGE_H_
