/*
 * Feeds byte strings to fresh ScreenModels and compares the rows they then hold, from single
 * cursor moves to scrolling and sequences cut in two. A new model is blank with its cursor at the
 * top left, so the expected text follows from the bytes alone.
 */
#include "testing/screen_model.h"

#include <gtest/gtest.h>

#include <string>

namespace printer_testing {
namespace {

TEST(ScreenModelTest, TextGoesWhereTheCursorIsSent) {
  struct Case {
    std::string bytes;
    int row;
    std::string text;  // that row
  } cases[] = {
      {"abc", 1, "abc"},
      {"\x1b[3;5Hxy", 3, "    xy"},
      {"\x1b[HA", 1, "A"},
      {"abc\rX", 1, "Xbc"},
      {"abc\bX", 1, "abX"},
      {"\bX", 1, "X"},  // no further left than the first column
      {"ab\ncd", 2, "  cd"},
      {"ab\r\ncd", 2, "cd"},
      {"a\ab", 1, "ab"},
      {"\x1b[2;1Habcdef\x1b[2;3H\x1b[0K", 2, "ab"},
      {"\x1b[2;1Habcdef\x1b[2;3H\x1b[K", 2, "ab"},
      {"abc\x1b[2J\x1b[Hz", 1, "z"},
      {"abc\x1b[1mdef\x1b[m", 1, "abcdef"},  // others are passed over
      {"\x1b[99;99Hz", 24, std::string(79, ' ') + "z"},
  };
  for (const Case& c : cases) {
    ScreenModel model;
    model.feed(c.bytes);
    EXPECT_EQ(model.row_text(c.row), c.text) << c.bytes;
  }
}

TEST(ScreenModelTest, LastColumnWrapsAndLastRowScrolls) {
  // Small enough for a few bytes to reach both edges.
  ScreenModel model(3, 4);
  EXPECT_EQ(model.rows(), 3);
  EXPECT_EQ(model.columns(), 4);
  model.feed("abcd");  // the cursor stays at the last column
  EXPECT_EQ(model.cursor_row(), 1);
  EXPECT_EQ(model.cursor_column(), 4);
  // The e takes the wrap that "abcd" left pending. "efgh" leaves another, which the CR cancels;
  // otherwise "12" would land one row further down.
  model.feed("efgh\r\n12");
  EXPECT_EQ(model.text(), "abcd\nefgh\n12\n");
  model.feed("\r\nlast");
  EXPECT_EQ(model.text(), "efgh\n12\nlast\n");
  model.feed("\r\n");
  EXPECT_EQ(model.text(), "12\nlast\n\n");
  EXPECT_EQ(model.row_text(0), "");
  EXPECT_EQ(model.row_text(4), "");
}

TEST(ScreenModelTest, SequencesSplitBetweenPiecesAreCompleted) {
  const std::string bytes = "ab\x1b[2;3Hcd\x1b[0Kz";
  ScreenModel whole;
  whole.feed(bytes);
  // Includes both ends, where one piece is empty.
  for (std::size_t split = 0; split <= bytes.size(); ++split) {
    ScreenModel pieces;
    pieces.feed(bytes.substr(0, split));
    pieces.feed(bytes.substr(split));
    EXPECT_EQ(pieces.text(), whole.text()) << "split at " << split;
  }
  // Equal screens could still be equally wrong, so the row itself is checked too.
  EXPECT_EQ(whole.row_text(2), "  cdz");
}

}  // namespace
}  // namespace printer_testing
