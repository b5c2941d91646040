// A LaserJet's pages as PCL raster graphics, fed a row at a time as
// libpappl's raster callbacks give them (rstartpage, rwriteline, rendpage).
//
// Each page is:
//   ESC * p 0 x 0 Y      the cursor to the logical page's top left corner
//   ESC * t # R          the resolution, 75, 150 or 300 dots per inch
//   ESC * r 1 A          graphics from the cursor
//   the rows             ESC * b # W and the row's # bytes, each
//   ESC * r B, FF        graphics ended, the page printed
// A row's trailing zero bytes are never sent: the printer takes the rest of
// a row as white.
//
// PCL 4 (LaserJet II): rows as they are, a blank row as ESC * b 0 W.
// PCL 5 (LaserJet III and later): each row in the shorter of method 2
// (PackBits) and method 3 (delta row from the row before), counting the
// ESC * b # M that a change of method costs (sent only when the method
// changes, and before a page's first row, since the printer's method may be
// anything then); a run of blank rows skipped with ESC * b # Y. The printer
// keeps the last row sent, whatever its method, as the seed row a delta
// applies to, and clears it at ESC * r 1 A and at each skip: the encoder
// keeps the same row, so that each delta is taken from what the printer
// holds.
//
// Blank rows at the end of a page are not sent (the form feed passes them).
// Usage, one encoder for a job:
//   PclRasterEncoder encoder(PclLevel::k5, PclResolution::k300);
//   encoder.StartPage({header.cupsWidth, 75}, out);
//   for each row: encoder.WriteRow({line, header.cupsBytesPerLine}, out);
//   encoder.EndPage(out);
// each call appending the bytes for the printer to out.
#ifndef PRINTER_APP_RASTER_PCL_RASTER_H_
#define PRINTER_APP_RASTER_PCL_RASTER_H_

#include <cstddef>
#include <cstdint>
#include <span>

#include "printer_app/raster/dot_row.h"

namespace printer_app::raster {

enum class PclLevel : std::uint8_t { k4, k5 };

// The resolutions both levels print raster graphics at, in dots per inch.
enum class PclResolution : unsigned { k75 = 75, k150 = 150, k300 = 300 };

class PclRasterEncoder {
 public:
  // Rows longer than this are cut to it: 349 inches at 300 dpi, and a
  // compressed row's count still within ESC * b # W's 32767.
  static constexpr std::size_t kMaxWidthDots = 16384 * 8;

  PclRasterEncoder(PclLevel level, PclResolution resolution)
      : level_(level), resolution_(resolution) {}

  void StartPage(RowLayout layout, Bytes& out);
  // A row of layout.width_dots dots, in the form of dot_row.h.
  void WriteRow(std::span<const std::uint8_t> row, Bytes& out);
  void EndPage(Bytes& out);

 private:
  void SendBlankRows(Bytes& out);
  void SendRow(std::span<const std::uint8_t> row, Bytes& out);

  PclLevel level_;
  PclResolution resolution_;
  RowCutter cutter_;
  // Blank rows not yet sent: sent before the next row that is not.
  std::size_t blank_rows_ = 0;
  // The compression method the printer is in, when known.
  int method_ = -1;
  Bytes seed_;
  Bytes packbits_;
  Bytes delta_;
};

}  // namespace printer_app::raster

#endif  // PRINTER_APP_RASTER_PCL_RASTER_H_
