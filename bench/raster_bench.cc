// The printer application's graphics encoders on pages rendered to PBM:
//   raster_bench pcl5|escp24 LEFT_SKIP_DOTS PAGE.pbm...
// prints, for each page, "page N BYTES bytes", then "ms_per_page MS", the
// best of five runs over all pages of the time to encode them.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "printer_app/raster/escp_bit_image.h"
#include "printer_app/raster/pcl_raster.h"

namespace {

using printer_app::raster::Bytes;

// The rows lie end to end, each (width + 7) / 8 bytes long; Encode finds row y by that stride.
struct Page {
  unsigned width = 0;
  unsigned height = 0;
  Bytes rows;  // PBM's P4 rows: the encoders' form, a set bit black
};

// A raw PBM, P4: "P4", blanks and comments, width, height, one blank, rows.
bool ReadPbm(const char* path, Page& page) {
  std::ifstream in(path, std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), {});
  std::size_t at = 0;
  // A comment is skipped up to its newline, which the next turn takes as a blank, so blanks and
  // comments may follow each other in any mix.
  auto skip_blanks = [&] {
    while (at < data.size() &&
           (std::isspace(static_cast<unsigned char>(data[at])) ||
            data[at] == '#')) {
      if (data[at] == '#')
        while (at < data.size() && data[at] != '\n') ++at;
      else
        ++at;
    }
  };
  // Stops at the first character that is no digit and leaves it unread; with no digit at all the
  // value is 0.
  auto number = [&] {
    skip_blanks();
    unsigned value = 0;
    while (at < data.size() && data[at] >= '0' && data[at] <= '9')
      value = value * 10 + static_cast<unsigned>(data[at++] - '0');
    return value;
  };
  // Data shorter than two bytes compares unequal as well, so starting at 2 below stays within the
  // data.
  if (data.compare(0, 2, "P4") != 0) return false;
  at = 2;
  page.width = number();
  page.height = number();
  // Exactly one byte, not skip_blanks(): the first row may itself begin with a byte that looks
  // like a blank or a '#'.
  ++at;
  // Rows are padded to whole bytes: a width of 10 takes (10 + 7) / 8 = 2. The product is taken in
  // size_t, wider than unsigned on 64-bit systems.
  std::size_t size = std::size_t{(page.width + 7) / 8} * page.height;
  if (data.size() - at < size) return false;
  page.rows.assign(data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + size));
  return true;
}

// A template, so that one loop drives either encoder through the same three calls in their order:
// the page's start, its rows from the top, its end.
template <typename Encoder>
void Encode(Encoder& encoder, const Page& page, unsigned skip, Bytes& out) {
  std::size_t row_bytes = (page.width + 7) / 8;
  encoder.StartPage({page.width, skip}, out);
  for (unsigned y = 0; y < page.height; ++y)
    encoder.WriteRow({page.rows.data() + y * row_bytes, row_bytes}, out);
  encoder.EndPage(out);
}

}  // namespace

int main(int argc, char** argv) {
  // At least one page is required, so the division by pages.size() at the end is never by zero.
  if (argc < 4) {
    std::fprintf(stderr, "usage: raster_bench pcl5|escp24 SKIP PAGE.pbm...\n");
    return 2;
  }
  std::string mode = argv[1];
  auto skip = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
  // Every page is read before any timing, so the figures hold no file reading; argv[3] lands in
  // pages[0].
  std::vector<Page> pages(static_cast<std::size_t>(argc - 3));
  for (int i = 3; i < argc; ++i) {
    if (!ReadPbm(argv[i], pages[static_cast<std::size_t>(i - 3)])) {
      std::fprintf(stderr, "raster_bench: %s: not a raw PBM\n", argv[i]);
      return 1;
    }
  }
  // Each pass builds new encoders, so no state carries over from the pass before. out is cleared
  // for each page but shared by them, which keeps the size reported per page and saves repeated
  // allocation.
  auto run = [&](bool report) {
    printer_app::raster::PclRasterEncoder pcl(
        printer_app::raster::PclLevel::k5,
        printer_app::raster::PclResolution::k300);
    printer_app::raster::EscpBitImageEncoder escp(
        printer_app::raster::kEscp24Pin);
    Bytes out;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      out.clear();
      if (mode == "pcl5")
        Encode(pcl, pages[i], skip, out);
      else
        Encode(escp, pages[i], skip, out);
      if (report) std::printf("page %zu %zu bytes\n", i + 1, out.size());
    }
  };
  // The pass that prints the sizes is not timed, which keeps printf out of the figures.
  run(true);
  double best = 0;
  for (int round = 0; round < 5; ++round) {
    auto start = std::chrono::steady_clock::now();
    run(false);
    std::chrono::duration<double, std::milli> took =
        std::chrono::steady_clock::now() - start;
    // Round 0 must set best, since no time could beat its initial 0. The shortest round is the one
    // least disturbed by other work.
    if (round == 0 || took.count() < best) best = took.count();
  }
  // best covers all the pages together: 10 ms over 4 pages prints 2.50.
  std::printf("ms_per_page %.2f\n", best / static_cast<double>(pages.size()));
  return 0;
}
