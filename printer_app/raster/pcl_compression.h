// The two compression methods of PCL 5 raster rows that the LaserJet
// encoder chooses between, row by row.
#ifndef PRINTER_APP_RASTER_PCL_COMPRESSION_H_
#define PRINTER_APP_RASTER_PCL_COMPRESSION_H_

#include <cstdint>
#include <span>

#include "printer_app/raster/dot_row.h"

namespace printer_app::raster {

// Method 2, TIFF PackBits: a control byte 0 to 127 is followed by that many
// plus one bytes as they are; 129 to 255 (-127 to -1) by one byte repeated
// 257 minus it times (2 to 128). Runs of three or more are repeated, and a
// run of two when no literal is open, which never costs more.
void AppendPackBits(std::span<const std::uint8_t> row, Bytes& out);

// Method 3, delta row: what turns seed (the row the printer holds) into row,
// both of the same length. Each command byte is the count of replacement
// bytes less one (1 to 8, top three bits) and their offset from the byte
// after the last one replaced (low five bits; 31 means more offset follows
// in bytes added to it, each 255 but the last); then the bytes. Nothing when
// row is seed.
void AppendDeltaRow(std::span<const std::uint8_t> row,
                    std::span<const std::uint8_t> seed, Bytes& out);

}  // namespace printer_app::raster

#endif  // PRINTER_APP_RASTER_PCL_COMPRESSION_H_
