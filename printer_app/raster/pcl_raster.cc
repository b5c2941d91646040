/*
 * Turns rows of dots into a printer's command stream, holding each blank row back as a count until
 * a row with dots shows that it matters. WriteRow cuts the row, then has the held blank rows sent
 * before the row itself. StartPage has to come first on each page: it sizes the seed row and
 * forgets the method, the two things that SendRow's choice of coding rests on.
 */
#include "printer_app/raster/pcl_raster.h"

#include <algorithm>
#include <string_view>

#include "printer_app/raster/pcl_compression.h"

namespace printer_app::raster {

namespace {

constexpr std::size_t kLongestSkip = 32767;  // ESC * b # Y's range
constexpr int kPackBits = 2;
constexpr int kDeltaRow = 3;

void Append(std::string_view text, Bytes& out) {
  out.insert(out.end(), text.begin(), text.end());
}

// Zero counts as one digit, so AppendDecimal writes "0" for an empty transfer.
std::size_t DecimalDigits(std::size_t value) {
  std::size_t digits = 1;
  for (; value >= 10; value /= 10) ++digits;
  return digits;
}

void AppendDecimal(std::size_t value, Bytes& out) {
  std::size_t digits = DecimalDigits(value);
  out.resize(out.size() + digits);
  for (auto at = out.end(); digits-- > 0; value /= 10)
    *--at = static_cast<std::uint8_t>('0' + value % 10);
}

// ESC * b, the value, then final.
void AppendRasterCommand(std::size_t value, char final, Bytes& out) {
  Append("\x1b*b", out);
  AppendDecimal(value, out);
  out.push_back(static_cast<std::uint8_t>(final));
}

// What ESC * b # W with size bytes after it costs.
std::size_t TransferCost(std::size_t size) {
  // The 4 is ESC, *, b and W: 16 bytes of data cost 4 + 2 + 16 = 22.
  return 4 + DecimalDigits(size) + size;
}

constexpr std::size_t kMethodCost = 5;  // ESC * b # M

}  // namespace

void PclRasterEncoder::StartPage(RowLayout layout, Bytes& out) {
  cutter_.Start(layout, kMaxWidthDots);
  seed_.assign(cutter_.row_bytes(), 0);
  blank_rows_ = 0;
  // Equal to neither method, so the page's first PCL 5 row is charged for a method command
  // whichever way it goes, and sends one.
  method_ = -1;
  Append("\x1b*p0x0Y\x1b*t", out);
  AppendDecimal(static_cast<unsigned>(resolution_), out);
  Append("R\x1b*r1A", out);
}

void PclRasterEncoder::WriteRow(std::span<const std::uint8_t> row, Bytes& out) {
  std::span<const std::uint8_t> cut = cutter_.Cut(row);
  if (UsedLength(cut) == 0) {
    ++blank_rows_;
    return;
  }
  SendBlankRows(out);
  SendRow(cut, out);
}

void PclRasterEncoder::EndPage(Bytes& out) {
  blank_rows_ = 0;
  Append("\x1b*rB\f", out);
}

void PclRasterEncoder::SendBlankRows(Bytes& out) {
  if (blank_rows_ == 0) return;
  if (level_ == PclLevel::k4) {
    for (; blank_rows_ > 0; --blank_rows_) Append("\x1b*b0W", out);
    return;
  }
  // 40000 blank rows go as skips of 32767 and 7233.
  while (blank_rows_ > 0) {
    std::size_t skip = std::min(blank_rows_, kLongestSkip);
    AppendRasterCommand(skip, 'Y', out);
    blank_rows_ -= skip;
  }
  std::fill(seed_.begin(), seed_.end(), 0);
}

void PclRasterEncoder::SendRow(std::span<const std::uint8_t> row, Bytes& out) {
  std::span<const std::uint8_t> used = row.first(UsedLength(row));
  if (level_ == PclLevel::k4) {
    AppendRasterCommand(used.size(), 'W', out);
    out.insert(out.end(), used.begin(), used.end());
    return;
  }
  packbits_.clear();
  AppendPackBits(used, packbits_);
  delta_.clear();
  // The whole row, not just its used part: zeros at its end may have to replace black bytes of the
  // seed.
  AppendDeltaRow(row, seed_, delta_);
  std::size_t packbits_cost =
      TransferCost(packbits_.size()) + (method_ == kPackBits ? 0 : kMethodCost);
  std::size_t delta_cost =
      TransferCost(delta_.size()) + (method_ == kDeltaRow ? 0 : kMethodCost);
  // On a tie delta row stays if it is in force, else PackBits is taken. With PackBits in force, a
  // repeated black row of 16 bytes costs 7 as PackBits, but 5 + 5 as an empty delta, so it stays
  // PackBits.
  int method = packbits_cost < delta_cost   ? kPackBits
               : delta_cost < packbits_cost ? kDeltaRow
               : method_ == kDeltaRow       ? kDeltaRow
                                            : kPackBits;
  if (method != method_) {
    AppendRasterCommand(static_cast<std::size_t>(method), 'M', out);
    method_ = method;
  }
  const Bytes& data = method == kPackBits ? packbits_ : delta_;
  AppendRasterCommand(data.size(), 'W', out);
  out.insert(out.end(), data.begin(), data.end());
  // Done after PackBits rows too, with the trailing zeros that were not sent.
  std::copy(row.begin(), row.end(), seed_.begin());
}

}  // namespace printer_app::raster
