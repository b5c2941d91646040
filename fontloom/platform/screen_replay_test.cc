/*
 * Feeds terminal output to a replay and compares the bytes it keeps with what the screen would
 * still show. The cases cover clearing, bells, rub-outs, sequences split between writes, and a
 * copy that fills up. Each test builds its own replays, so no state passes between them.
 */
#include "platform/screen_replay.h"

#include <gtest/gtest.h>

#include <string>

#include "fontloom/testing/test_text.h"

namespace fontloom {
namespace {

using test::kCls;
using test::kStatusRow;

TEST(ScreenReplayTest, KeepsWhatIsOnTheScreenSinceItWasCleared) {
  ScreenReplay replay(false);
  replay.remember("old screen");
  replay.remember(kCls + "**MENU P**");
  replay.remember(kStatusRow + "Enter a value for Page Length >");
  for (std::string_view typed : {"1", "2", "\a", "3", "\b \b"})
    replay.remember(typed);
  // The bell left out; the rubbed-out 3 gone, and its rub-out with it.
  EXPECT_EQ(replay.view(), kCls + "**MENU P**" + kStatusRow +
                               "Enter a value for Page Length >12");
}

// However the output is cut into writes, the screen kept is the same: the
// console may gather several pieces into one write, or a sequence may be
// split between two.
TEST(ScreenReplayTest, WhatIsKeptDoesNotDependOnHowTheOutputIsCut) {
  // With the bell dropped, 123 loses its 3 and then its 2, and the 4 lands after the 1, which
  // leaves 14.
  const std::string output = "old" + kCls + "**MENU P**" + kStatusRow +
                             "Invalid" + kStatusRow + "Enter >" + "12\a3" +
                             "\b \b\b \b" + "4";
  const std::string screen =
      kCls + "**MENU P**" + kStatusRow + "Invalid" + kStatusRow + "Enter >14";
  ScreenReplay whole(false);
  whole.remember(output);
  EXPECT_EQ(whole.view(), screen);
  // The status row clearing the replay looks for is 11 bytes long, more than the largest piece, so
  // it has to be recognized across writes.
  for (std::size_t piece : {1u, 2u, 3u, 5u, 7u}) {
    ScreenReplay cut(false);
    for (std::size_t at = 0; at < output.size(); at += piece)
      cut.remember(std::string_view(output).substr(at, piece));
    EXPECT_EQ(cut.view(), screen) << piece;
  }
}

TEST(ScreenReplayTest, RubOutTakesAWholeUtf8Letter) {
  ScreenReplay utf8(true), bytes(false);
  for (ScreenReplay* replay : {&utf8, &bytes}) {
    replay->remember(kCls + "x");
    replay->remember(kStatusRow + ">");
    // The letter's two bytes come in separate writes; the rub-out takes both when the replay
    // counts in UTF-8, otherwise only the last.
    for (std::string_view typed : {"a", "\xc3", "\xa9", "\b \b"})
      replay->remember(typed);
  }
  EXPECT_EQ(utf8.view(), kCls + "x" + kStatusRow + ">a");
  EXPECT_EQ(bytes.view(), kCls + "x" + kStatusRow + ">a\xc3");
}

TEST(ScreenReplayTest, ReportsThatAreOverGoWhenItFillsUp) {
  ScreenReplay replay(false);
  const std::string screen = kCls + std::string(3000, 's');
  replay.remember(screen);
  const std::string report =
      kStatusRow + "Invalid selection, try again\r\n" + kStatusRow;
  // A thousand reports pass the 8192-byte capacity several times over, so finished ones are
  // dropped repeatedly, not just once.
  for (int i = 0; i < 1000; ++i) replay.remember(report);
  replay.remember(kStatusRow + "Enter a value >");
  replay.remember("42");
  std::string kept(replay.view());
  EXPECT_LE(kept.size(), ScreenReplay::kCapacity);
  EXPECT_EQ(kept.rfind(screen, 0), 0u);
  EXPECT_TRUE(kept.ends_with(kStatusRow + "Enter a value >42")) << kept.size();
}

}  // namespace
}  // namespace fontloom
