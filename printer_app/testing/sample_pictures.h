// Pictures the printer application's tests print: PWG raster pages written
// with libcups, in any of the raster types and resolutions a printer
// lists, and a small grayscale PNG. Each page is white with black on it
// where a test can look for it: a frame an inch inside the page's edges,
// a bar across its middle, and below the bar a strip of grays from white
// to black.
#ifndef PRINTER_APP_TESTING_SAMPLE_PICTURES_H_
#define PRINTER_APP_TESTING_SAMPLE_PICTURES_H_

#include <cstdint>
#include <string>
#include <vector>

namespace printer_app::test {

// How dark a sample page is at (x, y), 0 white to 255 black, for a page
// of width by height dots at dpi.
std::uint8_t SampleDarkness(int x, int y, int width, int height, int dpi);

// Writes pages pages of the sample in PWG raster to path: media a PWG
// media name ("na_letter_8.5x11in"), type a raster type as IPP names it
// ("black_1", "sgray_8", "srgb_8", "srgb_16", "cmyk_8"), at dpi by dpi.
// Empty when written, else what went wrong.
std::string WritePwgRaster(const std::string& path, const std::string& media,
                           const std::string& type, int dpi, int pages);

// Writes an 8-bit grayscale PNG of width by height pixels (row by row,
// 0 black) to path. Empty when written, else what went wrong.
std::string WriteGrayPng(const std::string& path, int width, int height,
                         const std::vector<std::uint8_t>& pixels);

}  // namespace printer_app::test

#endif  // PRINTER_APP_TESTING_SAMPLE_PICTURES_H_
