/*
 * Compresses one raster row into bytes appended to the caller's buffer, keeping nothing between
 * calls. Each encoder walks the row once from the left: the PackBits one holds back bytes that do
 * not repeat until a run or the row's end flushes them through AppendLiteral, the delta one writes
 * a command for each stretch that differs from the seed.
 */
#include "printer_app/raster/pcl_compression.h"

#include <algorithm>
#include <cstddef>

namespace printer_app::raster {

namespace {

constexpr std::size_t kLongestPackBitsRun = 128;
constexpr std::size_t kMostDeltaBytes = 8;
constexpr std::size_t kOffsetInCommand = 31;

void AppendLiteral(std::span<const std::uint8_t> bytes, Bytes& out) {
  while (!bytes.empty()) {
    std::size_t count = std::min(bytes.size(), kLongestPackBitsRun);
    out.push_back(static_cast<std::uint8_t>(count - 1));
    out.insert(out.end(), bytes.begin(),
               bytes.begin() + static_cast<std::ptrdiff_t>(count));
    bytes = bytes.subspan(count);
  }
}

}  // namespace

void AppendPackBits(std::span<const std::uint8_t> row, Bytes& out) {
  std::size_t literal = 0;  // where the bytes not yet sent begin
  std::size_t at = 0;
  while (at < row.size()) {
    std::size_t run = 1;
    while (at + run < row.size() && run < kLongestPackBitsRun &&
           row[at + run] == row[at])
      ++run;
    // A pair inside an open literal stays there, since leaving it would cost a control byte more:
    // 1 2 2 3 goes as 03 01 02 02 03.
    if (run >= 3 || (run == 2 && literal == at)) {
      AppendLiteral(row.subspan(literal, at - literal), out);
      out.push_back(static_cast<std::uint8_t>(257 - run));
      out.push_back(row[at]);
      literal = at + run;
    }
    at += run;
  }
  AppendLiteral(row.subspan(literal), out);
}

void AppendDeltaRow(std::span<const std::uint8_t> row,
                    std::span<const std::uint8_t> seed, Bytes& out) {
  std::size_t after_last = 0;  // the printer's place in the row
  std::size_t at = 0;
  while (at < row.size()) {
    if (row[at] == seed[at]) {
      ++at;
      continue;
    }
    std::size_t end = at;
    // A stretch longer than eight bytes goes on in a further command, at offset 0.
    while (end < row.size() && end - at < kMostDeltaBytes &&
           row[end] != seed[end])
      ++end;
    std::size_t offset = at - after_last;
    out.push_back(static_cast<std::uint8_t>(
        ((end - at - 1) << 5) | std::min(offset, kOffsetInCommand)));
    // An offset of exactly 31 still needs a closing byte, here 0, and 286 goes as 31, 255, 0.
    if (offset >= kOffsetInCommand) {
      offset -= kOffsetInCommand;
      for (; offset >= 255; offset -= 255) out.push_back(255);
      out.push_back(static_cast<std::uint8_t>(offset));
    }
    out.insert(out.end(), row.begin() + static_cast<std::ptrdiff_t>(at),
               row.begin() + static_cast<std::ptrdiff_t>(end));
    after_last = at = end;
  }
}

}  // namespace printer_app::raster
