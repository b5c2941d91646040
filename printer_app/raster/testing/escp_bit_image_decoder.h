// Reads ESC/P bit images back into pages of dots, as the printer prints
// them: the tests' own reading, written apart from the encoder.
//
// Knows CR, ESC J n, ESC * m nL nH with the head's own mode (1 on a 9-pin
// printer: eight pins 1/72 inch apart, one byte a column, feeds in 1/216
// inch; 39 on a 24-pin one: 24 pins 1/180 inch apart, three bytes a
// column, feeds in 1/180 inch) and FF, which ends a page. A band that does
// not start at the left margin, lies between two rows, or covers a row of
// a band before it is an error, as is anything else.
#ifndef PRINTER_APP_RASTER_TESTING_ESCP_BIT_IMAGE_DECODER_H_
#define PRINTER_APP_RASTER_TESTING_ESCP_BIT_IMAGE_DECODER_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "printer_app/raster/testing/bitmap.h"

namespace printer_app::raster::testing {

enum class EscpHead { k9Pin, k24Pin };

struct EscpPage {
  Bitmap dots;
  std::size_t bands = 0;
  std::vector<unsigned> feeds;  // each ESC J's n, in order
};

struct EscpDecoding {
  std::vector<EscpPage> pages;
  std::string error;  // empty when everything was read
};

EscpDecoding DecodeEscpBitImages(std::span<const std::uint8_t> bytes,
                                 EscpHead head);

}  // namespace printer_app::raster::testing

#endif  // PRINTER_APP_RASTER_TESTING_ESCP_BIT_IMAGE_DECODER_H_
