// Pages of any size and rows of any dots through each encoder, read back
// by the tests' decoders: what is read must be what was given, dot for
// dot, and the bytes within a bound of the dots.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "printer_app/raster/escp_bit_image.h"
#include "printer_app/raster/pcl_raster.h"
#include "printer_app/raster/testing/bitmap.h"
#include "printer_app/raster/testing/escp_bit_image_decoder.h"
#include "printer_app/raster/testing/page_feed.h"
#include "printer_app/raster/testing/pcl_raster_decoder.h"

namespace {

using namespace printer_app::raster;
using printer_app::raster::testing::Bitmap;

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size)
      : data_(data), size_(size) {}
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  unsigned Word() { return Byte() | unsigned{Byte()} << 8; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Rows of the page, each chosen by a byte: blank, the row before again,
// the row before with one dot changed, or bytes of the input.
Bitmap MakePage(Input& input, std::size_t width, std::size_t height) {
  Bitmap page(width, height);
  for (std::size_t y = 0; y < height; ++y) {
    std::uint8_t kind = input.Byte();
    auto row = page.MutableRow(y);
    if (y > 0 && (kind % 4 == 1 || kind % 4 == 2)) {
      auto before = page.Row(y - 1);
      std::copy(before.begin(), before.end(), row.begin());
      if (kind % 4 == 2 && width > 0) {
        std::size_t x = input.Word() % width;
        page.Set(x, y, !page.Get(x, y));
      }
    } else if (kind % 4 == 3) {
      for (auto& byte : row) byte = input.Byte();
    }
    // Whatever lies past the last dot, as libpappl may leave it.
    if (width % 8 != 0 && kind >= 128) row[row.size() - 1] |= 0x01;
  }
  return page;
}

void Check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  Input input(data, size);
  unsigned encoder = input.Byte() % 8;
  std::size_t width = input.Word() % 1500;
  std::size_t height = input.Word() % 400;
  unsigned skip = input.Byte() % 2 == 0 ? 0 : input.Word() % 1600;
  std::size_t count = 1 + input.Byte() % 3;
  std::vector<Bitmap> pages;
  for (std::size_t i = 0; i < count; ++i)
    pages.push_back(MakePage(input, width, height));

  Bytes bytes;
  std::size_t sent_width = skip < width ? width - skip : 0;
  if (encoder < 6) {
    PclRasterEncoder pcl(encoder < 3 ? PclLevel::k4 : PclLevel::k5,
                         encoder % 3 == 0   ? PclResolution::k75
                         : encoder % 3 == 1 ? PclResolution::k150
                                            : PclResolution::k300);
    for (const Bitmap& page : pages) testing::FeedPage(pcl, page, bytes, skip);
    testing::PclDecoding read = testing::DecodePclRaster(bytes);
    Check(read.error.empty() && read.pages.size() == count);
    for (std::size_t i = 0; i < count; ++i)
      Check(testing::Difference(testing::Crop(pages[i], skip, sent_width),
                                read.pages[i].dots)
                .empty());
    // Each row costs its 5 bytes or fewer blank, and its bytes, an eighth
    // more and its command when not.
    std::size_t bound =
        count * (40 + height * (12 + RowBytes(sent_width) * 9 / 8 + 5));
    Check(bytes.size() <= bound);
  } else {
    EscpBitImageEncoder escp(encoder == 6 ? kEscp9Pin : kEscp24Pin);
    for (const Bitmap& page : pages) testing::FeedPage(escp, page, bytes, skip);
    testing::EscpDecoding read = testing::DecodeEscpBitImages(
        bytes,
        encoder == 6 ? testing::EscpHead::k9Pin : testing::EscpHead::k24Pin);
    Check(read.error.empty() && read.pages.size() == count);
    for (std::size_t i = 0; i < count; ++i)
      Check(testing::Difference(testing::Crop(pages[i], skip, sent_width),
                                read.pages[i].dots)
                .empty());
  }
  return 0;
}
