#include "shown_word.h"

#include <gtest/gtest.h>

#include <string>

namespace velmark {
namespace {

TEST(ShownWordTest, ControlBytesAreEscapedAndPrintableOnesShownAsTheyAre) {
  struct Case {
    std::string word;
    std::string shown;
  } cases[] = {
      {"nonsense", "nonsense"},
      {"a\\x1b", "a\\x1b"},  // printable: as the report has always shown it
      {"pica\t", "pica\t"},  // the tab stands between the apostrophes
      {"x\x1b]0;pwned\a", "x\\x1b]0;pwned\\x07"},
      {"a\nb\rc\x7f", "a\\nb\\rc\\x7f"},
      {std::string("\0z", 2), "\\x00z"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      // C1 controls: U+009B (a terminal's CSI) as UTF-8, and as a byte.
      {"a\xc2\x9b"
       "2J",
       "a\\xc2\\x9b2J"},
      {"\x9b"
       "2J\xc2\xa0",
       "\\x9b2J\xc2\xa0"},
      // Half a letter where the word was cut: no control.
      {"abcdefghijklmn\xc3", "abcdefghijklmn\xc3"},
      {std::string(15, '\x1b'),
       [] {
         std::string all;
         for (int i = 0; i < 15; ++i) all += "\\x1b";
         return all;
       }()},
  };
  for (const Case& c : cases) {
    ShownWord shown;
    ShowWord(c.word, shown);
    EXPECT_EQ(shown.view(), c.shown) << c.shown;
  }
}

}  // namespace
}  // namespace velmark
