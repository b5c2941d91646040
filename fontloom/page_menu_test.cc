/*
 * Drives menu P and its destination dialogue with scripted keys, without the loops above them.
 * PageMenuTest runs the menu until q or the end of the script, while DestinationDialogueTest calls
 * item V's dialogue directly. Both compare the transcript of screen and destination events, and
 * the bytes each destination holds.
 */
#include "page_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "fontloom/testing/memory_platform.h"
#include "fontloom/testing/test_support.h"

namespace fontloom {
namespace {

using namespace test;

// PRN is already open when a test begins, and that opening does not appear in the transcript.
struct Fixture : test::Fixture {
  using test::Fixture::Fixture;
  // Base members are constructed before this one, so the console and destination it refers to
  // already exist.
  PageMenu menu{console, destination};
  void run() { menu.page_parameter_menu(); }
  void choose() { menu.choose_destination(); }
};

struct ValueItem {
  char key;
  const char* prompt;
  const char* prefix;  // the template's bytes before and after the value
  char suffix;
};
// Written out here instead of being taken from kPageItems, so that a wrong byte or prompt in that
// table makes a test fail.
const ValueItem kValueItems[] = {
    {'A', "Enter a value for Page Length >", "\x1b&l", 'P'},
    {'B', "Enter a value for Text Length >", "\x1b&l", 'F'},
    {'C', "Enter a value for Top Margin >", "\x1b&l", 'E'},
    {'D', "Enter a value for Left Margin >", "\x1b&a", 'L'},
    {'E', "Enter a value for Right Margin >", "\x1b&a", 'M'},
    {'G', "Enter a value for Vertical line spacing >", "\x1b&l", 'D'},
    {'H', "Enter a value for Vertical Motion Index >", "\x1b&l", 'C'},
    {'K', "Enter the number of Transparent characters >", "\x1b&p", 'X'},
    {'P', "Enter the Number of Copies to Print >", "\x1b&l", 'X'},
    {'R', "Enter Type of Paper Feed  0-3  >", "\x1b&l", 'H'},
    {'U', "Enter Line Termination Type  0-3  >", "\x1b&k", 'G'},
};

struct FixedItem {
  char key;
  const char* message;
  const char* sent;
};
const FixedItem kFixedItems[] = {
    {'F', "Margins Cleared",
     "\x1b"
     "9"},
    {'I', "Display Functions On", "\x1bY"},
    {'J', "Display Functions Off", "\x1bZ"},
    {'L', "Perforation Skip On", "\x1b&l1L"},
    {'M', "Perforation Skip Off", "\x1b&l0L"},
    {'N', "Enable Wrap-Around Mode", "\x1b&s0C"},
    {'O', "Disable Wrap-Around Mode", "\x1b&s1C"},
    {'S', "Performing Reset",
     "\x1b"
     "E"},
    {'T', "Performing Self Test", "\x1bz"},
};

TEST(PageMenuTest, ValueItemsSendTheTemplateWithTheValue) {
  for (const ValueItem& item : kValueItems) {
    // Adding 32 gives the ASCII lowercase letter, 'A' 65 becoming 'a' 97; both must choose the
    // item.
    for (char key : {item.key, static_cast<char>(item.key + 32)}) {
      Fixture f(std::string(1, key) + "66\rq");
      f.run();
      std::string sent = std::string(item.prefix) + "66" + item.suffix;
      EXPECT_EQ(f.platform.contents["PRN"], sent) << key;
      // The sent count is the same for all items: a prefix of 3 bytes, the two digits and one
      // final letter make 6.
      EXPECT_EQ(f.platform.transcript, kMenuPScreen + kStatusRow + item.prompt +
                                           "66" + "<sent 6>" + kAck +
                                           kStatusRow)
          << key;
    }
  }
}

// The message and the pause come before the send, so the user can read what is about to happen.
TEST(PageMenuTest, FixedItemsShowTheirMessagePauseThenSend) {
  for (const FixedItem& item : kFixedItems) {
    Fixture f(std::string(1, item.key) + "q");
    f.run();
    std::string sent = item.sent;
    EXPECT_EQ(f.platform.contents["PRN"], sent) << item.key;
    EXPECT_EQ(f.platform.transcript, kMenuPScreen + kStatusRow + item.message +
                                         "\r\n" + kPause + "<sent " +
                                         std::to_string(sent.size()) + ">" +
                                         kAck + kStatusRow)
        << item.key;
  }
}

// An empty line returns before anything is composed, leaving just the two status-row clears around
// the prompt and no acknowledgement.
TEST(PageMenuTest, EmptyValueSendsAndShowsNothing) {
  for (const ValueItem& item : kValueItems) {
    Fixture f(std::string(1, item.key) + "\rq");
    f.run();
    EXPECT_EQ(f.platform.contents["PRN"], "");
    EXPECT_EQ(f.platform.transcript,
              kMenuPScreen + kStatusRow + item.prompt + kStatusRow);
  }
}

TEST(PageMenuTest, ValuesGoInAsTypedAndOnlyTheirFirstTwoHundredCharacters) {
  // 249 characters in three runs of digits: the cut at 200 falls exactly after the last 2, so a
  // wrong length or a cut from the wrong end would show.
  const std::string long_value =
      std::string(150, '1') + std::string(50, '2') + std::string(49, '3');
  struct Case {
    std::string typed;
    std::string inserted;
  } cases[] = {
      {"-1.5 x", "-1.5 x"},
      {long_value, long_value.substr(0, 200)},
      {std::string(200, '9'), std::string(200, '9')},
      {"%s%d", "%s%d"},
  };
  for (const Case& c : cases) {
    Fixture f("p" + c.typed + "\rq");
    f.run();
    EXPECT_EQ(f.platform.contents["PRN"], "\x1b&l" + c.inserted + "X");
  }
}

TEST(PageMenuTest, UnknownKeysAreRejectedWithTheMenuLeftAsDrawn) {
  // Byte 0xff has to arrive as 255: taken as a signed char it would be -1, which is kEndOfInput,
  // and the menu would end early. The NUL is added separately because it would end the literal.
  std::string keys = "WXYZwxyz0123456789 \r\n\x1b\x7f\x80\xff";
  keys += '\0';
  Fixture f(keys + "q");
  f.run();
  std::string expected = kMenuPScreen;
  // Each byte costs one rejection between two row clears, the lone ESC included, and the menu is
  // not drawn again.
  for (std::size_t i = 0; i < keys.size(); ++i)
    expected += kStatusRow + kReject + kStatusRow;
  EXPECT_EQ(f.platform.transcript, expected);
  EXPECT_EQ(f.platform.contents["PRN"], "");
}

TEST(PageMenuTest, SixtySixThenClearMarginThenResetThenSelfTest) {
  Fixture f("A66\rFSTQ");
  f.run();
  EXPECT_EQ(f.platform.contents["PRN"],
            "\x1b&l66P"
            "\x1b"
            "9"
            "\x1b"
            "E"
            "\x1bz");
}

TEST(PageMenuTest, ItemVSwitchesTheDestination) {
  // In order: switch to out.pcl, send 7, give an empty name, send 8, switch to PRN, send 9. Both 7
  // and 8 end up in out.pcl, which a reopening at the empty name would have truncated.
  Fixture f("vout.pcl\ra7\rv\rb8\rvPRN\rc9\rq");
  f.run();
  EXPECT_EQ(f.platform.contents["out.pcl"], "\x1b&l7P\x1b&l8F");
  EXPECT_EQ(f.platform.contents["PRN"], "\x1b&l9E");
  // An empty name shows only its prompt between the two status-row clears.
  EXPECT_NE(f.platform.transcript.find(
                kAck + kStatusRow + kStatusRow + "Enter a Device/File name >" +
                kStatusRow + kStatusRow + "Enter a value for Text Length >8"),
            std::string::npos);
}

// Here PRN is open but its writes fail, so the attempt itself is marked in the transcript. The
// menu carries on after the error and reports the next item's failure too.
TEST(PageMenuTest, FailedSendIsReported) {
  Fixture f("a1\rsq");
  f.platform.failing.insert("PRN");
  f.run();
  EXPECT_EQ(f.platform.transcript,
            kMenuPScreen + kStatusRow + "Enter a value for Page Length >1" +
                "<send PRN failed>" + kSendError + kStatusRow + kStatusRow +
                "Performing Reset\r\n" + kPause + "<send PRN failed>" +
                kSendError + kStatusRow);
}

// Without a Return the value is unfinished: read_line fails, 66 is discarded, and the row is not
// cleared again.
TEST(PageMenuTest, EndOfInputWhileAValueIsTypedSendsNothingMore) {
  Fixture f("a66");
  f.run();
  EXPECT_TRUE(f.console.ended());
  EXPECT_EQ(f.platform.transcript,
            kMenuPScreen + kStatusRow + "Enter a value for Page Length >66");
  EXPECT_EQ(f.platform.contents["PRN"], "");
}

TEST(DestinationDialogueTest, EmptyNameChangesNothing) {
  Fixture f("\r");
  int before = f.destination.out_handle();
  f.choose();
  EXPECT_EQ(f.platform.take_transcript(), "Enter a Device/File name >");
  // The same handle, and no close or open in the transcript, show that the destination was left
  // alone.
  EXPECT_EQ(f.destination.out_handle(), before);
  EXPECT_TRUE(f.destination.send_bytes("y"));
  EXPECT_EQ(f.platform.contents["PRN"], "y");
}

TEST(DestinationDialogueTest, NamedFileIsOpenedAndTruncatedAtTheSwitch) {
  Fixture f("out.prn\rout.prn\r");
  f.platform.contents["out.prn"] = "old";
  f.choose();
  EXPECT_EQ(f.platform.take_transcript(),
            "Enter a Device/File name >out.prn<close PRN><open out.prn>" +
                kStatusRow + "Device/File Opened\r\n" + kPause + kStatusRow);
  // The old text is gone as soon as the file is opened, before anything is sent. A and B then
  // follow one another, since truncation belongs to the open and not to the send.
  EXPECT_EQ(f.platform.contents["out.prn"], "");
  ASSERT_TRUE(f.destination.send_bytes("A"));
  ASSERT_TRUE(f.destination.send_bytes("B"));
  EXPECT_EQ(f.platform.contents["out.prn"], "AB");
  // Naming the current file again truncates it too.
  f.choose();
  EXPECT_EQ(f.platform.contents["out.prn"], "");
  EXPECT_EQ(f.platform.contents["PRN"], "");  // switching sends nothing
}

// The current file is closed before the new name is tried, so a failed open cannot return to it.
// PRN is opened after the message has been shown, and later bytes go there while keep.prn stays as
// it was.
TEST(DestinationDialogueTest,
     FailedSwitchLeavesTheFileClosedAndFallsBackToPrn) {
  Fixture f("keep.prn\r/no/such/dir/x\r");
  f.platform.refused.insert("/no/such/dir/x");
  f.choose();
  ASSERT_TRUE(f.destination.send_bytes("kept"));
  f.platform.take_transcript();
  f.choose();
  EXPECT_EQ(f.platform.take_transcript(),
            "Enter a Device/File name >/no/such/dir/x<close keep.prn>"
            "<open /no/such/dir/x failed>" +
                kStatusRow +
                "Error Opening Device/File defaulting to device PRN\r\n" +
                kPause + kStatusRow + "<open PRN>");
  EXPECT_EQ(f.platform.contents["keep.prn"], "kept");
  ASSERT_TRUE(f.destination.send_bytes("later"));
  EXPECT_EQ(f.platform.contents["PRN"], "later");
  EXPECT_EQ(f.platform.contents["keep.prn"], "kept");
}

// With the fallback refused as well, the handle stays negative and a send fails without reaching
// the platform, hence the empty transcript.
TEST(DestinationDialogueTest, FallbackThatFailsLeavesNoUsableHandle) {
  Fixture f("bad\r");
  f.platform.refused = {"bad", "PRN"};
  f.choose();
  EXPECT_LT(f.destination.out_handle(), 0);
  f.platform.take_transcript();
  EXPECT_FALSE(f.destination.send_bytes("x"));
  EXPECT_EQ(f.platform.take_transcript(), "");
}

// The current name gets no shortcut: it is closed and opened like another.
TEST(DestinationDialogueTest, NamingPrnAgainReopensItAndSendsNothing) {
  Fixture f("PRN\r");
  f.choose();
  EXPECT_EQ(f.platform.take_transcript(),
            "Enter a Device/File name >PRN<close PRN><open PRN>" + kStatusRow +
                "Device/File Opened\r\n" + kPause + kStatusRow);
  EXPECT_EQ(f.platform.contents["PRN"], "");
}

// The end of input stops the dialogue before the close, so a half-typed name is never opened.
TEST(DestinationDialogueTest, EndOfInputWhileTheNameIsTypedChangesNothing) {
  Fixture f("half");
  f.choose();
  EXPECT_EQ(f.platform.take_transcript(), "Enter a Device/File name >half");
  EXPECT_TRUE(f.console.ended());
}

}  // namespace
}  // namespace fontloom
