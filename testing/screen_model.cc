/*
 * Turns terminal output into a grid of characters that a test can read back. feed takes the bytes
 * apart and passes them on as cursor moves, as characters for put or as complete CSI sequences for
 * control. These share one cursor, counted from 0 here but from 1 by callers.
 */
#include "testing/screen_model.h"

#include <algorithm>
#include <cstdio>

namespace printer_testing {
namespace {

// Digits and ';' lie below this range, so the scan of "3;5H" stops at the H.
bool is_final_byte(char c) { return c >= 0x40 && c <= 0x7e; }

}  // namespace

ScreenModel::ScreenModel(int rows, int columns)
    : rows_(rows), columns_(columns), lines_(static_cast<std::size_t>(rows)) {
  clear();
}

void ScreenModel::feed(const std::string& bytes) {
  // A sequence cut off earlier is scanned again from its ESC, now with the new bytes behind it.
  std::string input = partial_ + bytes;
  partial_.clear();
  for (std::size_t i = 0; i < input.size(); ++i) {
    char c = input[i];
    if (c == '\x1b') {
      if (i + 1 == input.size()) {
        partial_ = input.substr(i);
        return;
      }
      if (input[i + 1] != '[') {
        ++i;  // a two-byte escape this model does not act on
        continue;
      }
      std::size_t end = i + 2;
      while (end < input.size() && !is_final_byte(input[end])) ++end;
      if (end == input.size()) {
        partial_ = input.substr(i);
        return;
      }
      control(input.substr(i + 2, end - i - 2), input[end]);
      i = end;
    } else if (c == '\r') {
      column_ = 0;
      pending_wrap_ = false;
    } else if (c == '\n') {
      line_feed();
      pending_wrap_ = false;
    } else if (c == '\b') {
      if (column_ > 0) --column_;
      pending_wrap_ = false;
    } else if (c != '\a') {
      put(c);
    }
  }
}

std::string ScreenModel::row_text(int row) const {
  if (row < 1 || row > rows_) return "";
  std::string text = lines_[static_cast<std::size_t>(row - 1)];
  // In a blank row nothing is found: npos + 1 wraps to 0 and the whole row is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string ScreenModel::text() const {
  std::string all;
  for (int row = 1; row <= rows_; ++row) all += row_text(row) + "\n";
  return all;
}

void ScreenModel::clear() {
  for (std::string& line : lines_)
    line.assign(static_cast<std::size_t>(columns_), ' ');
}

void ScreenModel::line_feed() {
  if (row_ < rows_ - 1) {
    ++row_;
    return;
  }
  // The top row moves to the bottom and is blanked there; the cursor stays in the last row.
  std::rotate(lines_.begin(), lines_.begin() + 1, lines_.end());
  lines_.back().assign(static_cast<std::size_t>(columns_), ' ');
}

void ScreenModel::put(char c) {
  // The wrap waits for the next character, so that filling the bottom row does not scroll it yet.
  if (pending_wrap_) {
    column_ = 0;
    line_feed();
    pending_wrap_ = false;
  }
  lines_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(column_)] = c;
  if (column_ == columns_ - 1)
    pending_wrap_ = true;
  else
    ++column_;
}

void ScreenModel::control(const std::string& parameters, char final) {
  pending_wrap_ = false;
  if (final == 'J' && parameters == "2") clear();
  if (final == 'H') {
    int row = 1, column = 1;
    // Numbers not given stay 1: "" means 1;1 and "5" means 5;1.
    std::sscanf(parameters.c_str(), "%d;%d", &row, &column);
    row_ = std::clamp(row, 1, rows_) - 1;
    column_ = std::clamp(column, 1, columns_) - 1;
  }
  if (final == 'K' && (parameters.empty() || parameters == "0")) {
    std::string& line = lines_[static_cast<std::size_t>(row_)];
    std::fill(line.begin() + column_, line.end(), ' ');
  }
}

}  // namespace printer_testing
