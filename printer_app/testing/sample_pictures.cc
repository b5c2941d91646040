/*
 * Draws a test page as a bitmap, and encodes gray pixels as a PNG without an image or compression
 * library. WriteGrayPng() builds the file in memory from the inside out, rows, zlib stream, then
 * chunks, and writes it in one go.
 */
#include "printer_app/testing/sample_pictures.h"

#include <algorithm>
#include <cstddef>
#include <fstream>

namespace printer_app::test {
namespace {

std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t size,
                    std::uint32_t crc = 0) {
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    // The mask is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void AppendBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The length counts the data alone, while the CRC covers the type and the data. type must have
// four characters.
void AppendChunk(std::string& png, const char* type, const std::string& data) {
  AppendBigEndian(png, static_cast<std::uint32_t>(data.size()));
  std::string typed = std::string(type, 4) + data;
  png += typed;
  AppendBigEndian(
      png,
      Crc32(reinterpret_cast<const std::uint8_t*>(typed.data()), typed.size()));
}

}  // namespace

raster::testing::Bitmap SamplePage(const cups_page_header2_t& header) {
  std::size_t width = header.cupsWidth, height = header.cupsHeight;
  std::size_t dpi = header.HWResolution[1];
  raster::testing::Bitmap page(width, height);
  // The sizes are unsigned: on a page too small for the margins the subtractions below would wrap,
  // so it stays blank.
  if (width <= 2 * dpi || height <= 2 * dpi) return page;
  std::size_t line = std::max<std::size_t>(1, dpi / 30);
  std::size_t inside_width = width - 2 * dpi, inside_height = height - 2 * dpi;
  page.FillRectangle(dpi, dpi, inside_width, line);
  page.FillRectangle(dpi, height - dpi - line, inside_width, line);
  page.FillRectangle(dpi, dpi, line, inside_height);
  page.FillRectangle(width - dpi - line, dpi, line, inside_height);
  page.FillRectangle(dpi, height / 2, inside_width, dpi / 6);
  return page;
}

std::string WriteGrayPng(const std::string& path, int width, int height,
                         const std::vector<std::uint8_t>& pixels) {
  // Checked before the casts, which would turn a negative size into a huge one.
  if (width <= 0 || height <= 0) return "no pixels";
  std::size_t row = static_cast<std::size_t>(width);
  if (pixels.size() != row * static_cast<std::size_t>(height))
    return "the pixels are not width by height";
  // Each row behind its filter byte (0, none), in stored deflate blocks:
  // no compressor needed.
  std::string rows;
  for (std::size_t at = 0; at < pixels.size(); at += row) {
    rows.push_back(0);
    rows.append(reinterpret_cast<const char*>(pixels.data()) + at, row);
  }
  std::string zlib = "\x78\x01";
  for (std::size_t at = 0;;) {
    // A stored block's length has 16 bits, so 300 by 300 pixels, 90300 bytes with the filter
    // bytes, take blocks of 65535 and 24765.
    std::size_t size = std::min<std::size_t>(rows.size() - at, 65535);
    bool last = at + size == rows.size();
    zlib.push_back(last ? 1 : 0);
    // The length, then its complement, low byte first, unlike PNG's own numbers.
    for (std::uint16_t half : {static_cast<std::uint16_t>(size),
                               static_cast<std::uint16_t>(~size)}) {
      zlib.push_back(static_cast<char>(half & 0xFF));
      zlib.push_back(static_cast<char>(half >> 8));
    }
    zlib.append(rows, at, size);
    at += size;
    if (last) break;
  }
  std::uint32_t a = 1, b = 0;  // Adler-32 of the rows
  for (char c : rows) {
    a = (a + static_cast<std::uint8_t>(c)) % 65521;
    b = (b + a) % 65521;
  }
  AppendBigEndian(zlib, (b << 16) | a);

  std::string header;
  AppendBigEndian(header, static_cast<std::uint32_t>(width));
  AppendBigEndian(header, static_cast<std::uint32_t>(height));
  // The explicit size keeps the zero bytes, at which a plain C string would end.
  header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit gray
  std::string png = "\x89PNG\r\n\x1a\n";
  AppendChunk(png, "IHDR", header);
  AppendChunk(png, "IDAT", zlib);
  AppendChunk(png, "IEND", "");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << png;
  out.close();
  // Tested after close(), so a failed open, write or last flush all show here.
  return out ? "" : "cannot write " + path;
}

}  // namespace printer_app::test
