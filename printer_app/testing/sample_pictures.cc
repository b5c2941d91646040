#include "printer_app/testing/sample_pictures.h"

#include <cups/raster.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <fstream>

namespace printer_app::test {
namespace {

// The bytes of one row of the page in type, from its darkness.
void AppendPixel(std::vector<std::uint8_t>& row, const std::string& type,
                 std::uint8_t dark, int x) {
  std::uint8_t light = static_cast<std::uint8_t>(255 - dark);
  if (type == "black_1") {
    if (x % 8 == 0) row.push_back(0);
    if (dark >= 128) row.back() |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  } else if (type == "sgray_8") {
    row.push_back(light);
  } else if (type == "srgb_8") {
    row.insert(row.end(), {light, light, light});
  } else if (type == "srgb_16") {
    for (int channel = 0; channel < 3; ++channel)
      row.insert(row.end(), {light, light});
  } else {  // cmyk_8: black ink alone
    row.insert(row.end(), {0, 0, 0, dark});
  }
}

std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t size,
                    std::uint32_t crc = 0) {
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void AppendBigEndian(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void AppendChunk(std::string& png, const char* type, const std::string& data) {
  AppendBigEndian(png, static_cast<std::uint32_t>(data.size()));
  std::string typed = std::string(type, 4) + data;
  png += typed;
  AppendBigEndian(
      png,
      Crc32(reinterpret_cast<const std::uint8_t*>(typed.data()), typed.size()));
}

}  // namespace

std::uint8_t SampleDarkness(int x, int y, int width, int height, int dpi) {
  // The frame 1/30 inch thick, the bar 1/6 inch high, the strip 1/4 inch
  // high, 1/6 inch below the bar's top edge.
  int line = std::max(1, dpi / 30);
  int left = dpi, right = width - dpi, top = dpi, bottom = height - dpi;
  if (x < left || x >= right || y < top || y >= bottom) return 0;
  bool frame = x < left + line || x >= right - line || y < top + line ||
               y >= bottom - line;
  int middle = height / 2;
  bool bar = y >= middle && y < middle + dpi / 6;
  if (frame || bar) return 255;
  int strip_top = middle + dpi / 3;
  if (y >= strip_top && y < strip_top + dpi / 4)
    return static_cast<std::uint8_t>(255 * (x - left) /
                                     std::max(1, right - left));
  return 0;
}

std::string WritePwgRaster(const std::string& path, const std::string& media,
                           const std::string& type, int dpi, int pages) {
  pwg_media_t* size = pwgMediaForPWG(media.c_str());
  if (size == nullptr) return "no such media: " + media;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return "cannot create " + path;
  cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_WRITE_PWG);
  std::string error;
  cups_page_header2_t header;
  if (raster == nullptr) {
    error = "cupsRasterOpen failed";
  } else if (!cupsRasterInitPWGHeader(&header, size, type.c_str(), dpi, dpi,
                                      "one-sided", "normal")) {
    error = std::string("no header: ") + cupsRasterErrorString();
  }
  for (int page = 1; error.empty() && page <= pages; ++page) {
    header.cupsInteger[0] = static_cast<unsigned>(pages);  // TotalPageCount
    if (!cupsRasterWriteHeader2(raster, &header)) {
      error = std::string("header not written: ") + cupsRasterErrorString();
      break;
    }
    int width = static_cast<int>(header.cupsWidth);
    int height = static_cast<int>(header.cupsHeight);
    std::vector<std::uint8_t> row;
    for (int y = 0; y < height && error.empty(); ++y) {
      row.clear();
      for (int x = 0; x < width; ++x)
        AppendPixel(row, type, SampleDarkness(x, y, width, height, dpi), x);
      row.resize(header.cupsBytesPerLine, 0);
      if (cupsRasterWritePixels(raster, row.data(), header.cupsBytesPerLine) !=
          header.cupsBytesPerLine)
        error = "a row was not written";
    }
  }
  if (raster != nullptr) cupsRasterClose(raster);
  if (close(fd) != 0 && error.empty()) error = "close of " + path + " failed";
  return error;
}

std::string WriteGrayPng(const std::string& path, int width, int height,
                         const std::vector<std::uint8_t>& pixels) {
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
    std::size_t size = std::min<std::size_t>(rows.size() - at, 65535);
    bool last = at + size == rows.size();
    zlib.push_back(last ? 1 : 0);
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
  header += std::string("\x08\x00\x00\x00\x00", 5);  // 8-bit gray
  std::string png = "\x89PNG\r\n\x1a\n";
  AppendChunk(png, "IHDR", header);
  AppendChunk(png, "IDAT", zlib);
  AppendChunk(png, "IEND", "");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << png;
  out.close();
  return out ? "" : "cannot write " + path;
}

}  // namespace printer_app::test
