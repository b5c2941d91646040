#include "text_blocks.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace fontloom {
namespace {

std::string Joined(int block) {
  std::string out;
  for (std::string_view line : text_blocks[static_cast<std::size_t>(block)])
    out += line;
  return out;
}

TEST(TextBlocksTest, TestTextIsSevenCrLfLinesAndAFormFeed) {
  TextBlock block = text_blocks[0];
  ASSERT_EQ(block.size(), 7u);
  const std::size_t sizes[] = {53, 59, 67, 63, 62, 58, 29};
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(block[i].size(), sizes[i]);
  EXPECT_EQ(Joined(0), test::kTestText);
  EXPECT_EQ(Joined(0).size(), 391u);
}

TEST(TextBlocksTest, TablesAreLinesOfSixtyThreeCharacters) {
  const std::string rule(63, '_');
  struct Table {
    int block;
    std::size_t lines;
    const char* first;
    const char* last;
  } tables[] = {
      {4, 10, "**MENU A**      A         B         C          D         E     ",
       "Typeface     Courier      ->     Line Pr.   Courier      ->    "},
      {6, 9, "**MENU B**      A         B         C          D         E     ",
       "Typeface     Helv      Tms Roman    ->         ->        ->    "},
      {7, 8, "**MENU P**                                                     ",
       "G: Vert Ln Space    N: Enable Wrap      V: Device dest         "},
  };
  for (const Table& table : tables) {
    TextBlock block = text_blocks[static_cast<std::size_t>(table.block)];
    ASSERT_EQ(block.size(), table.lines) << table.block;
    for (std::string_view line : block) {
      EXPECT_EQ(line.size(), 64u) << line;
      EXPECT_EQ(line.back(), '\n') << line;
    }
    EXPECT_EQ(block.front(), std::string(table.first) + "\n");
    EXPECT_EQ(block.back(), std::string(table.last) + "\n");
    if (table.block != 7) {
      EXPECT_EQ(block[1], rule + "\n");
    }
  }
  // One text serves both menus.
  EXPECT_EQ(text_blocks[4][1].data(), text_blocks[6][1].data());
  EXPECT_EQ(
      text_blocks[4][5],
      "Pitch        10           ->       16.66       10        ->    \n");
  EXPECT_EQ(
      text_blocks[6][5],
      "Pt. Size     14.4        10.0       ->         ->        8.0   \n");
  EXPECT_EQ(
      text_blocks[7][3],
      "C: Top Margin       J: Display Func Off R: Paper Feed          \n");
}

TEST(TextBlocksTest, OneLineBlocksHoldTheirTexts) {
  const char* texts[kTextBlockCount] = {};
  texts[2] = "Acknowledged & sent to device/file\n";
  texts[3] = "Invalid selection, try again\n";
  texts[5] = "Select A B C D E  for font, <T>est <Q>uit.\n";
  texts[8] = "Select A through V, <Q>uit.";
  texts[9] = "Enter a value for Page Length >";
  texts[10] = "Enter a value for Text Length >";
  texts[11] = "Enter a value for Top Margin >";
  texts[12] = "Enter a value for Left Margin >";
  texts[13] = "Enter a value for Right Margin >";
  texts[14] = "Margins Cleared\n";
  texts[15] = "Enter a value for Vertical line spacing >";
  texts[16] = "Enter a value for Vertical Motion Index >";
  texts[17] = "Display Functions On\n";
  texts[18] = "Display Functions Off\n";
  texts[19] = "Enter the number of Transparent characters >";
  texts[20] = "Perforation Skip On\n";
  texts[21] = "Perforation Skip Off\n";
  texts[22] = "Enable Wrap-Around Mode\n";
  texts[23] = "Disable Wrap-Around Mode\n";
  texts[24] = "Enter the Number of Copies to Print >";
  texts[25] = "Enter Type of Paper Feed  0-3  >";
  texts[26] = "Performing Reset\n";
  texts[27] = "Performing Self Test\n";
  texts[28] = "Enter Line Termination Type  0-3  >";
  texts[29] = "Enter a Device/File name >";
  texts[30] = "Error Opening Device/File defaulting to device PRN\n";
  texts[31] = "Device/File Opened\n";
  texts[33] = "Choose <M>enus <Q>uit.";
  for (std::size_t block = 0; block < kTextBlockCount; ++block) {
    if (texts[block] == nullptr) continue;
    EXPECT_EQ(text_blocks[block].size(), 1u) << block;
    EXPECT_EQ(Joined(static_cast<int>(block)), texts[block]) << block;
  }
}

TEST(TextBlocksTest, MenuLoopScreenAndBanner) {
  ASSERT_EQ(text_blocks[1].size(), 3u);
  EXPECT_EQ(Joined(1),
            "\n\nChoose Menu <A> or <B> for Font selection tables or <Q>uit\n"
            "\nChoose Menu <P> for Setting Page parameters\n"
            "\n\n>");
  ASSERT_EQ(text_blocks[32].size(), 6u);
  EXPECT_EQ(Joined(32),
            "fontloom        Ver.1.01          Ombrin\n\n"
            "This utility makes selecting a LaserJet format easy !\n\n"
            "The 92286A font cartridge contains fonts A B C on Menu A \n"
            "The LaserJet printer contains fonts      D E on Menu A \n"
            "The 92286B font cartridge contains fonts A B C D E on Menu B \n"
            "                                           & C     on Menu A \n");
  EXPECT_EQ(text_blocks[32][5].find_first_not_of(' '), 43u);
}

}  // namespace
}  // namespace fontloom
