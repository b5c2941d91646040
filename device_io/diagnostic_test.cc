#include "device_io/diagnostic.h"

#include <gtest/gtest.h>

#include <string>

namespace device_io {
namespace {

std::string Line(std::initializer_list<std::string_view> fields) {
  DiagnosticLine line("velmark");
  for (std::string_view field : fields) line.Field(field);
  return std::string(line.Finish());
}

TEST(DiagnosticTest, FieldsAreJoinedAndEscapedToShowExactlyWhatWasTyped) {
  struct Case {
    std::initializer_list<std::string_view> fields;
    std::string expected;
  } cases[] = {
      {{"lpt1", "/dev/full", "No space left on device"},
       "velmark: lpt1: /dev/full: No space left on device\n"},
      {{"the words are longer than 255 characters"},
       "velmark: the words are longer than 255 characters\n"},
      {{"lpt1", "out\nvelmark: forged", "Permission denied"},
       "velmark: lpt1: out\\nvelmark: forged: Permission denied\n"},
      {{"lpt1", "\x1b[2Jx\t\r\x7f", "reason"},
       "velmark: lpt1: \\x1b[2Jx\\t\\r\\x7f: reason\n"},
      {{"lpt1", "caf\xc3\xa9.prn", "reason"},
       "velmark: lpt1: caf\xc3\xa9.prn: reason\n"},
      // C1 controls: as UTF-8 (U+009B, a terminal's CSI), and as single
      // bytes that belong to no UTF-8 sequence; U+00A0 on is text.
      {{"lpt1",
        "a\xc2\x9b"
        "2Jb\xc2\x80\xc2\xa0",
        "reason"},
       "velmark: lpt1: a\\xc2\\x9b2Jb\\xc2\\x80\xc2\xa0: reason\n"},
      {{"lpt1",
        "\x9b"
        "2J\x85\x80\xa9\xff",
        "reason"},
       "velmark: lpt1: \\x9b2J\\x85\\x80\\xa9\\xff: reason\n"},
      // Not well formed: overlong, surrogate, cut short; each byte alone,
      // so that half a character is seen as what it is.
      {{"x", "\xc0\x9b|\xed\xa0\x80|\xe2\x82", "r"},
       "velmark: x: \\xc0\\x9b|\\xed\\xa0\\x80|\\xe2\\x82: r\n"},
      // A backslash typed is shown doubled: what was typed as \x1b is
      // never taken for an ESC, nor the other way round.
      {{"a\\x1b", "\x1b", "\\"}, "velmark: a\\\\x1b: \\x1b: \\\\\n"},
      {{"\xe2\x82\xac\xf0\x9f\x96\xa8"},
       "velmark: \xe2\x82\xac\xf0\x9f\x96\xa8\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Line(c.fields), c.expected);
}

TEST(DiagnosticTest, LongFieldIsShortenedInTheMiddle) {
  std::string path = "/" + std::string(2500, 'a') + std::string(2500, 'b');
  std::string line = Line({"lpt1", path, "No such file or directory"});
  EXPECT_EQ(line.rfind("velmark: lpt1: /aaa", 0), 0u);
  EXPECT_TRUE(line.ends_with("bbb: No such file or directory\n")) << line;
  EXPECT_NE(line.find("a...b"), std::string::npos);
  EXPECT_LE(line.size(), 9 + 6 + DiagnosticLine::kFieldLimit + 28);

  // Escapes count at their shown size and are never cut in half, nor are
  // UTF-8 letters.
  std::string escapes(300, '\n');
  std::string shown = Line({escapes, "reason"});
  EXPECT_NE(shown.find("\\n...\\n"), std::string::npos) << shown;
  EXPECT_TRUE(shown.ends_with("\\n: reason\n")) << shown;
  for (char byte : {'\x1b', '\\', '\xff'}) {
    std::string field = Line({std::string(300, byte)});
    EXPECT_LE(field.size(), 9 + DiagnosticLine::kFieldLimit + 1) << field;
  }
  std::string letters;
  for (int i = 0; i < 200; ++i) letters += "\xc3\xa9";
  std::string cut = Line({letters, "reason"});
  std::size_t dots = cut.find("...");
  ASSERT_NE(dots, std::string::npos);
  EXPECT_EQ(cut.substr(dots - 2, 2), "\xc3\xa9");
  EXPECT_EQ(cut.substr(dots + 3, 2), "\xc3\xa9");
}

TEST(DiagnosticTest, QuotedAndOwnTexts) {
  DiagnosticLine line("velmark");
  line.Field("unknown command set ").Quoted("x\ny\xc2\x9b").Text(" (native)");
  EXPECT_EQ(line.Finish(),
            "velmark: unknown command set 'x\\ny\\xc2\\x9b' (native)\n");
  DiagnosticLine bare("velmark");
  std::string_view quoted = bare.Quoted(std::string(500, 'q')).Finish();
  EXPECT_LE(quoted.size(), 7 + 2 + DiagnosticLine::kFieldLimit + 1);
  EXPECT_TRUE(quoted.ends_with("qqq'\n")) << quoted;
}

TEST(DiagnosticTest, ShortenedTailNeverStartsInsideACharacter) {
  // Three-byte letters after a head of plain ones: wherever the tail's
  // window starts, it starts on a whole letter.
  for (std::size_t head = 90; head < 100; ++head) {
    std::string text(head, 'a');
    for (int i = 0; i < 150; ++i) text += "\xe2\x82\xac";
    std::string line = Line({text});
    std::size_t dots = line.find("...");
    ASSERT_NE(dots, std::string::npos);
    EXPECT_EQ(line.substr(dots + 3, 3), "\xe2\x82\xac") << head;
    EXPECT_TRUE(line.ends_with("\xe2\x82\xac\n")) << head;
  }
}

}  // namespace
}  // namespace device_io
