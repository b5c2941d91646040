// An ESC/P printer's pages as bit images, band by band, fed a row at a time
// as libpappl's raster callbacks give them (rstartpage, rwriteline,
// rendpage), at the model's resolution (escp_units.h: 180 by 180 dpi on a
// 24-pin printer, 120 by 72 on a 9-pin one).
//
// The rows are gathered into bands of as many rows as the printer has pins.
// Each band with a black dot is sent as
//   ESC J n ...          the feed from where the paper stands to the band's
//                        top row, exactly, in as many ESC J as it takes
//   CR                   the head to the left margin
//   ESC * m nL nH data   the band's columns up to its last black one
// so that bands meet with neither overlap nor gap; a blank band sends
// nothing, its height added to the next feed. The page ends with FF, which
// passes what is left of it (the page length is the job's to set).
// Usage, one encoder for a job:
//   EscpBitImageEncoder encoder(kEscp24Pin);
//   encoder.StartPage({header.cupsWidth}, out);
//   for each row: encoder.WriteRow({line, header.cupsBytesPerLine}, out);
//   encoder.EndPage(out);
// each call appending the bytes for the printer to out.
#ifndef PRINTER_APP_RASTER_ESCP_BIT_IMAGE_H_
#define PRINTER_APP_RASTER_ESCP_BIT_IMAGE_H_

#include <cstddef>
#include <cstdint>
#include <span>

#include "printer_app/raster/dot_row.h"
#include "printer_app/raster/escp_units.h"

namespace printer_app::raster {

class EscpBitImageEncoder {
 public:
  // Rows longer than this are cut to it: nL nH count at most 65535 columns.
  static constexpr std::size_t kMaxWidthDots = 65535;

  explicit EscpBitImageEncoder(const EscpBitImageModel& model)
      : model_(model), feed_(model.vertical_dpi, model.feed_units_per_inch) {}

  const EscpBitImageModel& model() const { return model_; }

  void StartPage(RowLayout layout, Bytes& out);
  // A row of layout.width_dots dots, in the form of dot_row.h.
  void WriteRow(std::span<const std::uint8_t> row, Bytes& out);
  void EndPage(Bytes& out);

 private:
  void SendBand(Bytes& out);

  EscpBitImageModel model_;
  PaperFeed feed_;
  RowCutter cutter_;
  Bytes band_;  // band_rows rows of row_bytes
  unsigned rows_in_band_ = 0;
  unsigned band_top_ = 0;  // the band's first row on the page
  Bytes columns_;
};

}  // namespace printer_app::raster

#endif  // PRINTER_APP_RASTER_ESCP_BIT_IMAGE_H_
