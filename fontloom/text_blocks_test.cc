/*
 * Holds the text table and the send error text to what is expected of them: the three menu tables
 * by their shape and chosen rows, the other blocks by their whole text. Joining a block's lines
 * gives the text as it is shown, while line counts, sizes and indexed lines check where it is cut,
 * which joining hides. Each test reads the constant table alone, so they can run in any order.
 */
#include "text_blocks.h"

#include <gtest/gtest.h>

#include <string>

#include "fontloom/testing/test_support.h"

namespace fontloom {
namespace {

// Adds nothing between lines, so a line end missing from or doubled in the table shows up as a
// difference.
std::string joined(TextBlock block) {
  std::string out;
  for (std::string_view line : block) out += line;
  return out;
}
std::string joined(Text name) { return joined(text_block(name)); }

TEST(TextBlocksTest, TestTextIsSevenCrLfLinesAndAFormFeed) {
  TextBlock block = text_block(Text::kTestText);
  // An assertion, since the loop below indexes seven lines and a shorter block would be read past
  // its end.
  ASSERT_EQ(block.size(), 7u);
  // Sizes count the line ends too and add up to the 391 checked below; a character moved from one
  // line to the next changes two of them but not the joined text.
  const std::size_t sizes[] = {53, 59, 67, 63, 62, 58, 29};
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(block[i].size(), sizes[i]);
  EXPECT_EQ(joined(Text::kTestText), test::kTestText);
  EXPECT_EQ(joined(Text::kTestText).size(), 391u);
}

TEST(TextBlocksTest, TablesAreLinesOfSixtyThreeCharacters) {
  const std::string rule(63, '_');
  // first and last are written without their line end, which the comparisons add.
  struct Table {
    Text name;
    std::size_t lines;
    const char* first;
    const char* last;
  } tables[] = {
      {Text::kMenuATable, 10,
       "**MENU A**      A         B         C          D         E     ",
       "Typeface     Courier      ->     Line Pr.   Courier      ->    "},
      {Text::kMenuBTable, 9,
       "**MENU B**      A         B         C          D         E     ",
       "Typeface     Helv      Tms Roman    ->         ->        ->    "},
      {Text::kMenuPTable, 8,
       "**MENU P**                                                     ",
       "G: Vert Ln Space    N: Enable Wrap      V: Device dest         "},
  };
  for (const Table& table : tables) {
    TextBlock block = text_block(table.name);
    // Stops the whole test on a wrong count, so front, back and the fixed indexes further down
    // stay within the block.
    ASSERT_EQ(block.size(), table.lines) << table.first;
    for (std::string_view line : block) {
      // 63 columns and the newline: a cell one space too wide or narrow shifts the columns after
      // it and gives 65 or 63.
      EXPECT_EQ(line.size(), 64u) << line;
      EXPECT_EQ(line.back(), '\n') << line;
    }
    EXPECT_EQ(block.front(), std::string(table.first) + "\n");
    EXPECT_EQ(block.back(), std::string(table.last) + "\n");
    // Only menus A and B are held to an underscore rule as their second line.
    if (table.name != Text::kMenuPTable) {
      EXPECT_EQ(block[1], rule + "\n");
    }
  }
  // One text serves both menus.
  EXPECT_EQ(text_block(Text::kMenuATable)[1].data(),
            text_block(Text::kMenuBTable)[1].data());
  // Rows from inside the tables, which the loop checks for width alone, are compared in full.
  EXPECT_EQ(
      text_block(Text::kMenuATable)[5],
      "Pitch        10           ->       16.66       10        ->    \n");
  EXPECT_EQ(
      text_block(Text::kMenuBTable)[5],
      "Pt. Size     14.4        10.0       ->         ->        8.0   \n");
  EXPECT_EQ(
      text_block(Text::kMenuPTable)[3],
      "C: Top Margin       J: Display Func Off R: Paper Feed          \n");
}

TEST(TextBlocksTest, OneLineBlocksHoldTheirTexts) {
  // These 28 blocks and the six tested elsewhere (test text, three tables, menu loop screen,
  // banner) make up the table's 34; a new block needs a row here or a test of its own. Most
  // prompts have no newline, so the answer is typed on the same line, but the font menu's prompt
  // ends with one.
  const std::pair<Text, const char*> texts[] = {
      {Text::kAcknowledgement, "Acknowledged & sent to device/file\n"},
      {Text::kRejection, "Invalid selection, try again\n"},
      {Text::kFontMenuPrompt, "Select A B C D E  for font, <T>est <Q>uit.\n"},
      {Text::kPageMenuPrompt, "Select A through V, <Q>uit."},
      {Text::kPageLengthPrompt, "Enter a value for Page Length >"},
      {Text::kTextLengthPrompt, "Enter a value for Text Length >"},
      {Text::kTopMarginPrompt, "Enter a value for Top Margin >"},
      {Text::kLeftMarginPrompt, "Enter a value for Left Margin >"},
      {Text::kRightMarginPrompt, "Enter a value for Right Margin >"},
      {Text::kMarginsCleared, "Margins Cleared\n"},
      {Text::kVerticalLineSpacingPrompt,
       "Enter a value for Vertical line spacing >"},
      {Text::kVerticalMotionIndexPrompt,
       "Enter a value for Vertical Motion Index >"},
      {Text::kDisplayFunctionsOn, "Display Functions On\n"},
      {Text::kDisplayFunctionsOff, "Display Functions Off\n"},
      {Text::kTransparentPrompt,
       "Enter the number of Transparent characters >"},
      {Text::kPerforationSkipOn, "Perforation Skip On\n"},
      {Text::kPerforationSkipOff, "Perforation Skip Off\n"},
      {Text::kEnableWrapAround, "Enable Wrap-Around Mode\n"},
      {Text::kDisableWrapAround, "Disable Wrap-Around Mode\n"},
      {Text::kCopiesPrompt, "Enter the Number of Copies to Print >"},
      {Text::kPaperFeedPrompt, "Enter Type of Paper Feed  0-3  >"},
      {Text::kPerformingReset, "Performing Reset\n"},
      {Text::kPerformingSelfTest, "Performing Self Test\n"},
      {Text::kLineTerminationPrompt, "Enter Line Termination Type  0-3  >"},
      {Text::kDestinationPrompt, "Enter a Device/File name >"},
      {Text::kOpenFailed,
       "Error Opening Device/File defaulting to device PRN\n"},
      {Text::kOpened, "Device/File Opened\n"},
      {Text::kTopPrompt, "Choose <M>enus <Q>uit."},
  };
  for (const auto& [name, text] : texts) {
    // The joined text would be equal even if it were cut in two, so the count is checked apart.
    EXPECT_EQ(text_block(name).size(), 1u) << text;
    EXPECT_EQ(joined(name), text);
  }
  // Passed as a block because it has no Text name to look it up by.
  EXPECT_EQ(joined(send_error_text), "Error sending to device/file\n");
}

TEST(TextBlocksTest, MenuLoopScreenAndBanner) {
  ASSERT_EQ(text_block(Text::kMenuLoopScreen).size(), 3u);
  EXPECT_EQ(joined(Text::kMenuLoopScreen),
            "\n\nChoose Menu <A> or <B> for Font selection tables or <Q>uit\n"
            "\nChoose Menu <P> for Setting Page parameters\n"
            "\n\n>");
  // Six lines hold eight newlines: blank rows belong to a neighbouring line and are not entries of
  // their own.
  ASSERT_EQ(text_block(Text::kBanner).size(), 6u);
  EXPECT_EQ(joined(Text::kBanner),
            "fontloom        Ver.1.01          Ombrin\n\n"
            "This utility makes selecting a LaserJet format easy !\n\n"
            "The 92286A font cartridge contains fonts A B C on Menu A \n"
            "The LaserJet printer contains fonts      D E on Menu A \n"
            "The 92286B font cartridge contains fonts A B C D E on Menu B \n"
            "                                           & C     on Menu A \n");
  // Column 43 puts the "&" under the B of the row above and the C under its C, at column 45.
  EXPECT_EQ(text_block(Text::kBanner)[5].find_first_not_of(' '), 43u);
}

}  // namespace
}  // namespace fontloom
