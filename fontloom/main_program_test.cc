/*
 * Plays whole sessions against a platform held in memory. A string scripts the keys, run_fontloom
 * takes them until Q at the top or until the script runs out, and the result is compared as one
 * transcript. Opens, sends and closes are marked in it between the screen's text, so a match fixes
 * their order as well as the wording. The bytes that were sent are looked up separately, under the
 * destination's name.
 */
#include "main_program.h"

#include <gtest/gtest.h>

#include <string>

#include "fontloom/testing/memory_platform.h"
#include "fontloom/testing/test_support.h"

namespace fontloom {
namespace {

using namespace test;

struct Session {
  std::string transcript;
  MemoryPlatform platform;
};

// The platform is copied into the result after the run has returned, so its contents can still be
// examined then.
Session run_session(std::string keys) {
  MemoryPlatform platform(std::move(keys));
  run_fontloom(platform);
  return {platform.transcript, platform};
}

// PRN is opened before the screen begins and closed after it ends; the lowercase q counts as Q.
TEST(MainProgramTest, StartUpOpensPrnThenShowsTheBanner) {
  Session s = run_session("q");
  EXPECT_EQ(s.transcript, "<open PRN>" + kBeginScreen + kBannerScreen + kCls +
                              kEndScreen + "<close PRN>");
}

TEST(MainProgramTest, TopLoopKeys) {
  struct Case {
    const char* keys;
    std::string after_banner;
  } cases[] = {
      {"Q", kCls},
      {"tq", kTestTextSent + kCls},
      {"abpTq", kReject + kReject + kReject + kTestTextSent + kCls},
      {"mq"
       "q",
       kMenuLoopScreen + kBannerScreen + kCls},
      {"MQQ", kMenuLoopScreen + kBannerScreen + kCls},
      // Page Down on a PC keyboard: 0, then Q.
      {"\x00Q", kReject + kCls},
  };
  // The last case begins with a NUL, so as a C string it is empty; it is rebuilt with its length
  // of 2, or the Q after the NUL would be lost.
  for (const Case& c : cases) {
    std::string keys = c.keys[0] == '\0' ? std::string("\0Q", 2) : c.keys;
    Session s = run_session(keys);
    EXPECT_EQ(s.transcript, "<open PRN>" + kBeginScreen + kBannerScreen +
                                c.after_banner + kEndScreen + "<close PRN>")
        << c.keys;
  }
}

// T and M mean something at the top but not here, so t, m and x give three rejections, each
// followed by a redraw. With the first drawing and the returns from A, B and P, the menu is drawn
// seven times.
TEST(MainProgramTest, MenuLoopRedrawsAfterEachKeyThatDoesNotEndIt) {
  Session s = run_session(
      "m"
      "tmxa"
      "q"
      "b"
      "q"
      "p"
      "q"
      "q"
      "q");
  EXPECT_EQ(s.transcript, "<open PRN>" + kBeginScreen + kBannerScreen +
                              kMenuLoopScreen + kReject + kMenuLoopScreen +
                              kReject + kMenuLoopScreen + kReject +
                              kMenuLoopScreen + kMenuAScreen + kMenuLoopScreen +
                              kMenuBScreen + kMenuLoopScreen + kMenuPScreen +
                              kMenuLoopScreen + kBannerScreen + kCls +
                              kEndScreen + "<close PRN>");
  EXPECT_EQ(s.platform.contents["PRN"], "");
}

// Of the three Qs the first leaves menu A, the second the menu loop and the third the program.
TEST(MainProgramTest, TypedAheadKeysAreTakenInOrder) {
  Session s = run_session("MAQQQ");
  EXPECT_EQ(s.transcript, "<open PRN>" + kBeginScreen + kBannerScreen +
                              kMenuLoopScreen + kMenuAScreen + kMenuLoopScreen +
                              kBannerScreen + kCls + kEndScreen +
                              "<close PRN>");
}

TEST(MainProgramTest, WholeSessionThroughEveryMenu) {
  Session s = run_session(
      "t"
      "m"
      "a"
      "c"
      "q"
      "b"
      "e"
      "q"
      "p"
      "a66\r"
      "f"
      "s"
      "t"
      "vstored.pcl\r"
      "b60\r"
      "vPRN\r"
      "q"
      "q"
      "q");
  // Status-row clears add up at the joins: the page menu clears once before an item and once after
  // it. After "Device/File Opened" there are three in a row, because the report clears the row
  // itself as well. The closing q of menu P adds none, since the loop returns before clearing.
  EXPECT_EQ(s.transcript,
            "<open PRN>" + kBeginScreen + kBannerScreen + kTestTextSent +
                kMenuLoopScreen + kMenuAScreen + "<sent 31>" + kAck +
                kMenuLoopScreen + kMenuBScreen + "<sent 25>" + kAck +
                kMenuLoopScreen + kMenuPScreen + kStatusRow +
                "Enter a value for Page Length >66<sent 6>" + kAck +
                kStatusRow + kStatusRow + "Margins Cleared\r\n" + kPause +
                "<sent 2>" + kAck + kStatusRow + kStatusRow +
                "Performing Reset\r\n" + kPause + "<sent 2>" + kAck +
                kStatusRow + kStatusRow + "Performing Self Test\r\n" + kPause +
                "<sent 2>" + kAck + kStatusRow + kStatusRow +
                "Enter a Device/File name >stored.pcl<close PRN>"
                "<open stored.pcl>" +
                kStatusRow + "Device/File Opened\r\n" + kPause + kStatusRow +
                kStatusRow + kStatusRow +
                "Enter a value for Text Length >60<sent 6>" + kAck +
                kStatusRow + kStatusRow +
                "Enter a Device/File name >PRN<close stored.pcl><open PRN>" +
                kStatusRow + "Device/File Opened\r\n" + kPause + kStatusRow +
                kStatusRow + kMenuLoopScreen + kBannerScreen + kCls +
                kEndScreen + "<close PRN>");
  // PRN keeps what it was sent before the switch to stored.pcl and back. The literals are split
  // before 9 and E because both are hex digits and would otherwise be read as part of the \x1b
  // escape; z is not one, so \x1bz stays whole.
  EXPECT_EQ(s.platform.contents["PRN"],
            kTestText + "\x1b&l1O\x1b(8U\x1b(s0p16.66h8.5v0s-1b0T" +
                "\x1b&l0O\x1b(0U\x1b(s1p8.0v0s-1b5T" + "\x1b&l66P" +
                "\x1b"
                "9" +
                "\x1b"
                "E" +
                "\x1bz");
  EXPECT_EQ(s.platform.contents["stored.pcl"], "\x1b&l60F");
}

// With start_must_open left false, a refused PRN does not stop the run. The error appears when T
// tries to send, and no send is marked because there is no open handle to write to.
TEST(MainProgramTest, StartUpOpenThatFailedShowsAtTheFirstSend) {
  MemoryPlatform platform("tq");
  platform.refused.insert("PRN");
  run_fontloom(platform);
  EXPECT_EQ(platform.transcript,
            "<open PRN failed>" + kBeginScreen + kBannerScreen + kSendError +
                kCls + kEndScreen);  // no close
}

// The scripts stop at different depths: at the top, in each kind of menu, and in the middle of a
// value or a name. The read count allows one read per key and one that meets the end, so "mpa6"
// gives 5; a loop that asked again after the end would exceed it.
TEST(MainProgramTest, EndOfInputEndsTheRunWritingNothingMore) {
  for (const char* keys : {"", "m", "ma", "mp", "mpa6", "mpv", "mpvfile"}) {
    MemoryPlatform platform(keys);
    run_fontloom(platform);
    std::string transcript = platform.transcript;
    // Nothing more is written after the final wait; the destination is
    // closed.
    EXPECT_EQ(platform.reads, static_cast<int>(std::string(keys).size()) + 1)
        << keys;
    const std::string end = kEndScreen + "<close PRN>";
    EXPECT_TRUE(transcript.ends_with(end)) << keys;
    transcript.resize(transcript.size() - end.size());
    // Q at the top clears the screen as its last act, so a missing clear shows that the run left
    // through the end of input.
    EXPECT_FALSE(transcript.ends_with(kCls)) << keys;
  }
}

// Before anything is sent, the platform is told what the status row shows
// while a send waits; a screen that cannot be had ends the run before the
// banner, with the destination closed again.
TEST(MainProgramTest, WaitNoticeIsGivenFirstAndARefusedScreenDrawsNothing) {
  MemoryPlatform platform("tq");
  platform.screen_refused = true;
  run_fontloom(platform);
  EXPECT_EQ(platform.wait_notice,
            kStatusRow + "Waiting for device/file to take the data");
  EXPECT_EQ(platform.answer_notice,
            kStatusRow + "Waiting for the printer to answer");
  // The attempt to begin the screen is recorded although it is refused, but no end follows it, as
  // run_fontloom returns before end_screen.
  EXPECT_EQ(platform.transcript, "<open PRN>" + kBeginScreen + "<close PRN>");
  EXPECT_EQ(platform.reads, 0);
  EXPECT_EQ(platform.contents["PRN"], "");
}

}  // namespace
}  // namespace fontloom
