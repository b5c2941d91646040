// A terminal's screen as far as fontloom drives one: cursor positioning
// (CSI row;column H), erasing the screen (CSI 2J) and to the end of the
// line (CSI K), CR, LF, BS, BEL, and text that wraps at the last column
// and scrolls at the last row. Other CSI sequences are read and ignored.
#ifndef TESTING_SCREEN_MODEL_H_
#define TESTING_SCREEN_MODEL_H_

#include <string>
#include <vector>

namespace printer_testing {

class ScreenModel {
 public:
  explicit ScreenModel(int rows = 24, int columns = 80);

  // Bytes as the terminal receives them, in as many pieces as they came:
  // a sequence split between two pieces is completed by the second.
  void feed(const std::string& bytes);

  // Row 1 to rows(), trailing blanks removed.
  std::string row_text(int row) const;
  // Every row, each followed by a newline, trailing blanks removed.
  std::string text() const;
  // Where the next character goes, from 1.
  int cursor_row() const { return row_ + 1; }
  int cursor_column() const { return column_ + 1; }
  int rows() const { return rows_; }
  int columns() const { return columns_; }

 private:
  void clear();
  void line_feed();
  void control(const std::string& parameters, char final);
  void put(char c);

  int rows_, columns_;
  std::vector<std::string> lines_;
  int row_ = 0, column_ = 0;
  bool pending_wrap_ = false;  // the last column was written
  std::string partial_;        // a sequence not yet complete
};

}  // namespace printer_testing

#endif  // TESTING_SCREEN_MODEL_H_
