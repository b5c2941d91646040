/*
 * Plays typed keys through menus A and B on an in-memory platform and compares two records of the
 * run: the transcript, where screen text and a mark for each send stand in order, and the bytes
 * each destination holds. The transcript shows how the bytes were split into sends and how each
 * was answered, which the contents alone cannot.
 */
#include "font_menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fontloom/testing/memory_platform.h"
#include "fontloom/testing/test_support.h"

namespace fontloom {
namespace {

using namespace test;

using test::Fixture;

TEST(FontMenusTest, EveryKeyOfMenuASendsItsSelection) {
  // Lower and upper case alike; the menu is drawn once, on entry.
  Fixture f("aBcDeq");
  font_menu_a(f.console, f.destination);
  // The number in a mark is the length of the send in bytes: selection A has 5 for orientation, 4
  // for the symbol set and 17 for the font command, 26 in all, and the minus sign in B makes it
  // 27.
  EXPECT_EQ(f.platform.transcript, kMenuAScreen + "<sent 26>" + kAck +
                                       "<sent 27>" + kAck + "<sent 31>" + kAck +
                                       "<sent 26>" + kAck + "<sent 26>" + kAck);
  EXPECT_EQ(f.platform.contents["PRN"],
            "\x1b&l0O\x1b(8U\x1b(s0p10h12v0s1b3T"
            "\x1b&l0O\x1b(8U\x1b(s0p10h12v1s-1b3T"
            "\x1b&l1O\x1b(8U\x1b(s0p16.66h8.5v0s-1b0T"
            "\x1b&l0O\x1b(8U\x1b(s0p10h12v0s0b3T"
            "\x1b&l1O\x1b(8U\x1b(s0p10h12v0s0b3T");
}

TEST(FontMenusTest, EveryKeyOfMenuBSendsItsSelection) {
  Fixture f("abcdeEQ");
  font_menu_b(f.console, f.destination);
  EXPECT_EQ(f.platform.transcript, kMenuBScreen + "<sent 25>" + kAck +
                                       "<sent 23>" + kAck + "<sent 23>" + kAck +
                                       "<sent 23>" + kAck + "<sent 25>" + kAck +
                                       "<sent 25>" + kAck);
  // Both e and E are typed, so this selection closes the expected bytes twice.
  const std::string e = "\x1b&l0O\x1b(0U\x1b(s1p8.0v0s-1b5T";
  EXPECT_EQ(f.platform.contents["PRN"],
            "\x1b&l0O\x1b(0U\x1b(s1p14.4v0s1b4T"
            "\x1b&l0O\x1b(0U\x1b(s1p10v0s0b5T"
            "\x1b&l0O\x1b(0U\x1b(s1p10v0s1b5T"
            "\x1b&l0O\x1b(0U\x1b(s1p10v1s0b5T" +
                e + e);
}

TEST(FontMenusTest, TestTextIsSevenSendsAndOneAcknowledgement) {
  Fixture f("tTq");
  font_menu_b(f.console, f.destination);
  EXPECT_EQ(f.platform.transcript,
            kMenuBScreen + kTestTextSent + kTestTextSent);
  EXPECT_EQ(f.platform.contents["PRN"], kTestText + kTestText);
}

TEST(FontMenusTest, UnknownKeysAreRejectedAndTheMenuIsNotRedrawn) {
  std::string keys;
  // The menu knows 14 of the 256 byte values, which leaves 242 rejections. Ascending order matters
  // for ESC: byte 28 comes after it, not a '[' or 'O' that would join it into one key.
  for (int byte = 0; byte < 256; ++byte) {
    bool known = (byte >= 'A' && byte <= 'E') || (byte >= 'a' && byte <= 'e') ||
                 byte == 'T' || byte == 't' || byte == 'Q' || byte == 'q';
    if (!known) keys += static_cast<char>(byte);
  }
  Fixture f(keys + "q");
  font_menu_a(f.console, f.destination);
  std::string expected = kMenuAScreen;
  for (std::size_t i = 0; i < keys.size(); ++i) expected += kReject;
  EXPECT_EQ(f.platform.transcript, expected);
  EXPECT_EQ(f.platform.contents["PRN"], "");
}

TEST(FontMenusTest, SelectionThenTestTextLandInAFileInOrder) {
  Fixture f("atq");
  f.destination.open_destination("out.pcl");
  f.platform.take_transcript();
  font_menu_a(f.console, f.destination);
  EXPECT_EQ(f.platform.contents["out.pcl"],
            "\x1b&l0O\x1b(8U\x1b(s0p10h12v0s1b3T" + kTestText);
}

TEST(FontMenusTest, FailedSendsShowTheErrorNotTheAcknowledgement) {
  Fixture f("atq");
  // Both keys fail at their first send, so the transcript has one failure and one error for the
  // selection, and the same for the whole test text.
  f.platform.failing.insert("PRN");
  font_menu_a(f.console, f.destination);
  // The test text stops at its first line that did not go out.
  EXPECT_EQ(f.platform.transcript, kMenuAScreen + "<send PRN failed>" +
                                       kSendError + "<send PRN failed>" +
                                       kSendError);
}

TEST(FontMenusTest, EndOfInputLeavesTheMenuAtOnce) {
  // No q follows, so only the end of input can make the menu return.
  Fixture f("a");
  font_menu_a(f.console, f.destination);
  EXPECT_TRUE(f.console.ended());
  EXPECT_EQ(f.platform.transcript, kMenuAScreen + "<sent 26>" + kAck);
}

}  // namespace
}  // namespace fontloom
