/*
 * Drives a Console over an in-memory platform that is given the keys to be typed, and compares the
 * exact bytes written to the screen. Taking the transcript also empties it, so each comparison
 * covers only the calls since the last one. A pause shows up as <pause>, and the platform counts
 * its reads, which lets tests prove that a call read nothing or stopped at the end of input.
 */
#include "console.h"

#include <gtest/gtest.h>

#include <string>

#include "fontloom/testing/memory_platform.h"
#include "fontloom/testing/test_support.h"

namespace fontloom {
namespace {

using namespace test;

TEST(ConsoleTest, PutTextWritesEachLineFeedAsCrLf) {
  MemoryPlatform platform;
  Console console(platform);
  // Only LF is replaced, so a CR already in front of it stays and the last line ends in CR CR LF.
  console.put_text("a\nb\n\nc\r\n");
  EXPECT_EQ(platform.take_transcript(), "a\r\nb\r\n\r\nc\r\r\n");
  console.show_block(Text::kMenuLoopScreen);
  EXPECT_EQ(platform.take_transcript(),
            "\r\n\r\nChoose Menu <A> or <B> for Font selection tables or "
            "<Q>uit\r\n\r\nChoose Menu <P> for Setting Page parameters\r\n"
            "\r\n\r\n>");
  console.show_block(Text::kDestinationPrompt);  // cursor stays behind it
  EXPECT_EQ(platform.take_transcript(), "Enter a Device/File name >");
}

TEST(ConsoleTest, ScreenControlSequences) {
  MemoryPlatform platform;
  Console console(platform);
  console.clear_screen();
  EXPECT_EQ(platform.take_transcript(), "\x1b[2J\x1b[H");
  console.clear_prompt_row();
  EXPECT_EQ(platform.take_transcript(), "\x1b[13;1H\x1b[0K");
  // No line has been read yet, so there are no echo rows below to clear and only row 14 is
  // written.
  console.clear_status_row();
  EXPECT_EQ(platform.take_transcript(), "\x1b[14;1H\x1b[0K");
}

TEST(ConsoleTest, StatusReportsLeaveTheStatusRowCleared) {
  // One key is waiting, so a pause that took a key would show in the count of reads.
  MemoryPlatform platform("x");
  Console console(platform);
  console.acknowledge();
  EXPECT_EQ(platform.take_transcript(),
            "\x1b[14;1H\x1b[0KAcknowledged & sent to device/file\r\n<pause>"
            "\x1b[14;1H\x1b[0K");
  console.reject();
  EXPECT_EQ(platform.take_transcript(),
            "\x1b[14;1H\x1b[0KInvalid selection, try again\r\n<pause>"
            "\x1b[14;1H\x1b[0K");
  console.report_send_error();
  EXPECT_EQ(platform.take_transcript(),
            "\x1b[14;1H\x1b[0KError sending to device/file\r\n<pause>"
            "\x1b[14;1H\x1b[0K");
  EXPECT_EQ(platform.reads, 0);  // none of them reads a key
}

TEST(ConsoleTest, ReadKeyFoldsLowerCaseLettersOnly) {
  std::string keys;
  // Byte 27 is ESC. The byte 28 after it starts no sequence, so it is held back and returned by
  // the next call, and the keys still come out one for one. Byte 255 must come back as 255,
  // distinct from the end of input.
  for (int byte = 0; byte < 256; ++byte) keys += static_cast<char>(byte);
  MemoryPlatform platform(keys);
  Console console(platform);
  for (int byte = 0; byte < 256; ++byte) {
    int expected = byte >= 'a' && byte <= 'z' ? byte - 32 : byte;
    EXPECT_EQ(console.read_key(), expected) << byte;
  }
  EXPECT_EQ(platform.take_transcript(), "");  // nothing is echoed
  EXPECT_EQ(console.read_key(), kEndOfInput);
  EXPECT_TRUE(console.ended());
  EXPECT_EQ(console.read_key(), kEndOfInput);
  // 256 bytes and the one read that finds the end; the last read_key returns at once because the
  // console has already ended.
  EXPECT_EQ(platform.reads, 257);  // never read on past the end
}

struct LineCase {
  const char* name;
  // A std::string rather than a char pointer, because one case has a NUL among its keys and gives
  // its length.
  std::string keys;
  std::string line;
  std::string echo;
  bool utf8 = false;  // typed in a UTF-8 locale
};

TEST(ConsoleTest, ReadLineEditsAndEchoes) {
  const std::string full(249, '7');
  // Each accepted byte is echoed, each character removed adds one "\b \b" and each refused key one
  // "\a". In the control byte case the tab, the NUL and the lone ESC ring once each, and the 2
  // read after the ESC is still typed. Literals are split where a hex digit follows a hex escape,
  // which would otherwise swallow it.
  const LineCase cases[] = {
      {"only Enter", "\r", "", ""},
      {"line feed ends it too", "66\n", "66", "66"},
      {"249 characters", full + "\r", full, full},
      {"a 250th is refused", full + "89\r", full, full + "\a\a"},
      {"room again after a backspace", full + "\b8\r", full.substr(1) + "8",
       full + "\b \b8"},
      {"backspace and delete",
       "12\b3\x7f"
       "4\r",
       "14", "12\b \b3\b \b4"},
      {"backspace on an empty line",
       "\b\x7f"
       "5\r",
       "5", "5"},
      {"Ctrl-U clears the line", "abc\x15xy\r", "xy", "abc\b \b\b \b\b \bxy"},
      {"control bytes ring the bell",
       std::string("1\t\0\x1b"
                   "2\r",
                   6),
       "12", "1\a\a\a2"},
      {"a key's whole sequence rings the bell once",
       "66\x1b[D\x1b[D\x1bOP\x1b[15~\x1b[1;5A\r", "66", "66\a\a\a\a\a"},
      {"memo, Up, .pcl", "memo\x1b[A.pcl\r", "memo.pcl", "memo\a.pcl"},
      {"UTF-8 letters are one character each", "Gr\xc3\xbc\xc3\x9f\b\r",
       "Gr\xc3\xbc", "Gr\xc3\xbc\xc3\x9f\b \b", true},
      {"in UTF-8 a stray byte is a character of its own", "1\x80\x81\b2\r",
       "1\x80"
       "2",
       "1\x80\x81\b \b2", true},
      {"in UTF-8 a lone continuation byte goes alone", "5\xa9\b\r", "5",
       "5\xa9\b \b", true},
      {"in UTF-8 an incomplete letter is bytes of its own", "a\xe2\x82\b\r",
       "a\xe2", "a\xe2\x82\b \b", true},
      {"in UTF-8 Ctrl-U rubs out once per letter", "\xc3\xa9t\xc3\xa9\x15\r",
       "", "\xc3\xa9t\xc3\xa9\b \b\b \b\b \b", true},
      {"elsewhere a byte is a character", "1\x80\x81\b2\r",
       "1\x80"
       "2",
       "1\x80\x81\b \b2"},
      {"elsewhere a letter's bytes go one by one", "Gr\xc3\xbc\b\r", "Gr\xc3",
       "Gr\xc3\xbc\b \b"},
      {"bytes from 128 up are stored", "\xff\xa0\r", "\xff\xa0", "\xff\xa0"},
  };
  for (const LineCase& c : cases) {
    MemoryPlatform platform(c.keys);
    platform.utf8 = c.utf8;
    Console console(platform);
    LineBuffer line;
    ASSERT_TRUE(console.read_line(line)) << c.name;
    EXPECT_EQ(line.view(), c.line) << c.name;
    // With 249 characters the NUL sits in the last element of the array.
    EXPECT_EQ(line.chars[line.length], '\0') << c.name;
    EXPECT_EQ(platform.transcript, c.echo) << c.name;
    EXPECT_FALSE(console.ended()) << c.name;
  }
}

TEST(ConsoleTest, ReadLineOverwritesTheBufferAndStopsAtTheEndOfInput) {
  MemoryPlatform platform("long value\rab");
  Console console(platform);
  LineBuffer line;
  ASSERT_TRUE(console.read_line(line));
  EXPECT_EQ(line.view(), "long value");
  EXPECT_FALSE(console.read_line(line));  // ended before Enter
  EXPECT_TRUE(console.ended());
  EXPECT_FALSE(console.read_line(line));
  // Ten letters, the Enter, a, b and the read that finds the end make 14; the third read_line adds
  // none.
  EXPECT_EQ(platform.reads, 14);
}

}  // namespace
}  // namespace fontloom

namespace fontloom {
namespace {

using namespace test;

// The rows below are (31 + typed - 1) / 80: 49 gives 79 / 80 = 0, 50 gives 1, 150 gives 180 / 80 =
// 2 and 249 gives 279 / 80 = 3.
TEST(ConsoleTest, LongEchoIsClearedWithTheStatusRowOnce) {
  // The prompt takes 31 columns of 80.
  struct Case {
    std::size_t typed;
    // Rows are cleared from 15 downwards and the status row last, which leaves the cursor there
    // for the next text.
    std::string cleared;
  } cases[] = {
      {49, kStatusRow},                        // ends in column 80
      {50, "\x1b[15;1H\x1b[0K" + kStatusRow},  // one on row 15
      {150, "\x1b[15;1H\x1b[0K\x1b[16;1H\x1b[0K" + kStatusRow},
      {249, "\x1b[15;1H\x1b[0K\x1b[16;1H\x1b[0K\x1b[17;1H\x1b[0K" + kStatusRow},
  };
  for (const Case& c : cases) {
    MemoryPlatform platform(std::string(c.typed, '7') + "\r");
    Console console(platform);
    LineBuffer line;
    console.clear_status_row();
    console.show_block(Text::kPageLengthPrompt);  // 31 columns
    ASSERT_TRUE(console.read_line(line));
    platform.take_transcript();
    console.clear_status_row();
    EXPECT_EQ(platform.take_transcript(), c.cleared) << c.typed;
    // The first clearing set the count of rows back to 0, so this one touches the status row
    // alone.
    console.clear_status_row();
    EXPECT_EQ(platform.take_transcript(), kStatusRow) << c.typed;
  }
  // What was rubbed out had reached the row all the same.
  MemoryPlatform platform(std::string(60, '7') + std::string(60, '\b') + "\r");
  // The line ends up empty, but the count goes by the longest echo: (31 + 60 - 1) / 80 = 1 row.
  Console console(platform);
  LineBuffer line;
  console.show_block(Text::kPageLengthPrompt);
  ASSERT_TRUE(console.read_line(line));
  platform.take_transcript();
  console.acknowledge();
  // The sequence that clears row 15 is 11 bytes long; the rest of the report is left out of the
  // comparison.
  EXPECT_EQ(platform.take_transcript().substr(0, 11 + kStatusRow.size()),
            "\x1b[15;1H\x1b[0K" + kStatusRow);
}

}  // namespace
}  // namespace fontloom
