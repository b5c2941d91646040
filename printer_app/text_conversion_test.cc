/*
 * Feeds text through TextConversion and compares what its sink receives, and the page count, with
 * the bytes expected. Convert runs one conversion from construction to Finish; the table test
 * calls it twice a case, with the text whole and then cut into single bytes, so that state kept
 * from one Feed to the next is tested too. The last two tests bring their own sinks, because they
 * look at the size of the pieces or refuse them.
 */
#include "printer_app/text_conversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace printer_app {
namespace {

struct Converted {
  std::string bytes;
  int pages = 0;
};

// The text fed whole, then one byte at a time: both give the same bytes.
Converted Convert(const std::string& text, TextLayout layout,
                  std::size_t piece = std::string::npos) {
  Converted result;
  TextConversion conversion(layout, [&](std::string_view bytes) {
    result.bytes.append(bytes);
    return true;
  });
  // With the default piece the step is the text's whole size, so the loop runs once. Empty text
  // skips the loop and the conversion sees Finish alone.
  for (std::size_t at = 0; at < text.size();
       at += piece == std::string::npos ? text.size() : piece)
    conversion.Feed(std::string_view(text).substr(at, piece));
  conversion.Finish();
  // Read after Finish, which sends the last page's form feed and so counts that page.
  result.pages = conversion.pages();
  return result;
}

struct Case {
  const char* what;
  std::string text;
  CharacterSet set;
  int lines;
  std::string printed;
};

TEST(TextConversionTest, PrintsTextAsAScreenShowsIt) {
  const std::vector<Case> cases = {
      {"each line ends CR LF, the last with the form feed", "one\ntwo\n",
       CharacterSet::kAscii, 66, "one\r\ntwo\r\f"},
      {"a last line without its LF", "one\ntwo", CharacterSet::kAscii, 66,
       "one\r\ntwo\r\f"},
      {"CR LF is one line end", "one\r\ntwo\r\n", CharacterSet::kAscii, 66,
       "one\r\ntwo\r\f"},
      {"a lone CR overprints", "ab\rcd\n", CharacterSet::kAscii, 66,
       "ab\rcd\r\f"},
      {"blank lines count", "a\n\n\nb\n", CharacterSet::kAscii, 66,
       "a\r\n\r\n\r\nb\r\f"},
      {"tabs to the next multiple of 8", "a\tb\tc\n12345678\tx\n",
       CharacterSet::kAscii, 66, "a       b       c\r\n12345678        x\r\f"},
      {"a full page ends with its form feed", "1\n2\n3\n4\n5\n",
       CharacterSet::kAscii, 2, "1\r\n2\r\f3\r\n4\r\f5\r\f"},
      {"a page exactly full: no blank page after it", "1\n2\n",
       CharacterSet::kAscii, 2, "1\r\n2\r\f"},
      {"a form feed in the text ends its page", "a\fb\n", CharacterSet::kAscii,
       66, "a\r\fb\r\f"},
      {"a form feed after a line end ends that page", "a\n\fb\n",
       CharacterSet::kAscii, 66, "a\r\fb\r\f"},
      {"the empty text prints no page", "", CharacterSet::kAscii, 66, ""},
      {"code page 437", "\xc3\xa9\xc3\x87\xe2\x94\x80\xc2\xbd\n",
       CharacterSet::kCodePage437, 66, "\x82\x80\xc4\xab\r\f"},
      {"Roman-8", "\xc3\xa9\xc3\x87\xc2\xa3\n", CharacterSet::kRoman8, 66,
       "\xc5\xb4\xbb\r\f"},
      {"what a table lacks is '?'", "\xc3\xa9\xe2\x82\xac\n",
       CharacterSet::kAscii, 66, "??\r\f"},
      {"invalid UTF-8: one '?' a sequence", "a\xff\xc3(\xe2\x82z\n",
       CharacterSet::kCodePage437, 66,
       "a??"
       "(?z\r\f"},
      {"a sequence cut short at the end", "a\xe2\x82", CharacterSet::kAscii, 66,
       "a?\r\f"},
      {"surrogates and overlong forms are invalid", "\xed\xa0\x80\xc0\xaf\n",
       CharacterSet::kCodePage437, 66, "?????\r\f"},
      {"other controls print as '?'", "a\x01\x1b\x7f\n", CharacterSet::kAscii,
       66, "a???\r\f"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    EXPECT_EQ(Convert(each.text, {each.set, each.lines}).bytes, each.printed);
    EXPECT_EQ(Convert(each.text, {each.set, each.lines}, 1).bytes,
              each.printed);
  }
}

TEST(TextConversionTest, CountsPages) {
  std::string text;
  for (int line = 0; line < 70; ++line) text += "x\n";
  Converted result = Convert(text, {CharacterSet::kAscii, 66});
  EXPECT_EQ(result.pages, 2);
  // 66 lines, the last ended by the form feed; then 4.
  std::string page;
  for (int line = 0; line < 65; ++line) page += "x\r\n";
  EXPECT_EQ(result.bytes, page + "x\r\f" + "x\r\nx\r\nx\r\nx\r\f");
}

TEST(TextConversionTest, AMegabyteLineGoesThroughInPieces) {
  // 16 times the 64 KiB output buffer with no line end in it, so the conversion has to send parts
  // of a line before the line is over.
  std::string line(1 << 20, 'x');
  std::size_t pieces = 0, biggest = 0;
  std::string out;
  TextConversion conversion({CharacterSet::kAscii, 66},
                            [&](std::string_view bytes) {
                              ++pieces;
                              biggest = std::max(biggest, bytes.size());
                              out.append(bytes);
                              return true;
                            });
  conversion.Feed(line);
  conversion.Finish();
  EXPECT_EQ(out, line + "\r\f");
  EXPECT_GT(pieces, 1u);
  EXPECT_LE(biggest, 64u * 1024);
}

TEST(TextConversionTest, StopsWhenTheSinkTakesNoMore) {
  int calls = 0;
  TextConversion conversion({CharacterSet::kAscii, 66}, [&](std::string_view) {
    ++calls;
    return false;
  });
  // More than the 64 KiB buffer holds, so Feed itself has to call the sink and meet its refusal; a
  // short text could wait in the buffer until Finish.
  EXPECT_TRUE(conversion.Feed(std::string(70 * 1024, 'x')) == false);
  EXPECT_FALSE(conversion.Feed("more"));
  EXPECT_FALSE(conversion.Finish());
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace printer_app
