/*
 * Holds the wording fontloom shows on the screen and the test text it prints, as arrays of
 * constant strings, one per line or prompt. A single table pairs the arrays with their Text
 * values, and text_blocks is built from it at compile time, so a block's position there is the
 * number of its Text. An entry out of order, or a table whose length is not kTextBlockCount, stops
 * the build. Screen strings end in LF alone and get a CR when shown, because the raw terminal adds
 * none; the test text carries its own. The send error and the two waiting notices stand outside
 * the table and are exported by themselves.
 */
#include "text_blocks.h"

namespace fontloom {
namespace {

// Test text: CR LF line ends and the final FF are stored, since they go to
// the printer unchanged.
constexpr std::string_view kTestText[] = {
    "This is a test of the Font/Format that you selected\r\n",
    "Take note of the <V> selection on the page parameter menu\r\n",
    "It can be used to store the result of your Font/Format selections\r\n",
    "in a file.  A simple COPY <filename> <device> statement could\r\n",
    "then be used to send the stored information to the LaserJet.\r\n",
    "This would allow you to call frequently used Font/Format\r\n",
    "files outside this utility\r\n\f",
};

// Needs no separate prompt, as the last string ends in one. On a cleared screen the first two LFs
// put the choice of fonts on row 3, the page line follows on row 5, and the > stands on row 8.
constexpr std::string_view kMenuLoopScreen[] = {
    "\n\nChoose Menu <A> or <B> for Font selection tables or <Q>uit\n",
    "\nChoose Menu <P> for Setting Page parameters\n",
    "\n\n>",
};

// Shown on the status row, 14, and wiped after a pause by an erase that reaches only the end of
// that row. Keep status messages to one line: a second would land on row 15 and stay.
constexpr std::string_view kAcknowledgement[] = {
    "Acknowledged & sent to device/file\n"};
constexpr std::string_view kRejection[] = {"Invalid selection, try again\n"};

// Line 2 of menus A and B.
constexpr std::string_view kUnderscoreRule =
    "_______________________________________________________________\n";

// Table lines are 63 characters wide, trailing blanks included.
constexpr std::string_view kMenuATable[] = {
    "**MENU A**      A         B         C          D         E     \n",
    kUnderscoreRule,
    "Orientation  Portrait  Portrait  Landscape  Portrait  Landscape\n",
    "Symbol Set   Roman-8      ->         ->        ->        ->    \n",
    "Spacing      Fixed        ->         ->        ->        ->    \n",
    "Pitch        10           ->       16.66       10        ->    \n",
    "Pt. Size     12           ->        8.5        12        ->    \n",
    "Style        Upright    Italic   Upright       ->        ->    \n",
    "Stroke Wt.   Bold       Light    Light      Medium     Medium  \n",
    "Typeface     Courier      ->     Line Pr.   Courier      ->    \n",
};

// Serves menus A and B alike. Drawn on row 13, its LF leaves the cursor on row 14, where the
// status messages go.
constexpr std::string_view kFontMenuPrompt[] = {
    "Select A B C D E  for font, <T>est <Q>uit.\n"};

// An arrow repeats the column to its left: in Pt. Size, C and D take the 10.0 of B, and E has its
// own 8.0. There is no Pitch row, since these fonts are proportional.
constexpr std::string_view kMenuBTable[] = {
    "**MENU B**      A         B         C          D         E     \n",
    kUnderscoreRule,
    "Orientation  Portrait     ->        ->         ->        ->    \n",
    "Symbol Set   Usascii      ->        ->         ->        ->    \n",
    "Spacing      Prop         ->        ->         ->        ->    \n",
    "Pt. Size     14.4        10.0       ->         ->        8.0   \n",
    "Style        Upright      ->        ->       Italic    Upright \n",
    "Stroke Wt.   Bold       Medium    Bold      Medium      Light  \n",
    "Typeface     Helv      Tms Roman    ->         ->        ->    \n",
};

// Items run down three columns of seven, 20, 20 and 23 characters wide, which makes 63. Q is
// passed over between P and R because that key leaves the menu.
constexpr std::string_view kMenuPTable[] = {
    "**MENU P**                                                     \n",
    "A: Page Length      H: Vert Motion Ind  O: Disable Wrap        \n",
    "B: Text Length      I: Display Func On  P: # of Copies         \n",
    "C: Top Margin       J: Display Func Off R: Paper Feed          \n",
    "D: Left Margin      K: Transparent      S: Reset               \n",
    "E: Right Margin     L: Perf Skip On     T: Self Test           \n",
    "F: Clear Margin     M: Perf Skip Off    U: Line Term           \n",
    "G: Vert Ln Space    N: Enable Wrap      V: Device dest         \n",
};

constexpr std::string_view kPageMenuPrompt[] = {"Select A through V, <Q>uit."};

// Prompts end without a line end, so typing follows them on the row.
constexpr std::string_view kPageLengthPrompt[] = {
    "Enter a value for Page Length >"};
constexpr std::string_view kTextLengthPrompt[] = {
    "Enter a value for Text Length >"};
constexpr std::string_view kTopMarginPrompt[] = {
    "Enter a value for Top Margin >"};
constexpr std::string_view kLeftMarginPrompt[] = {
    "Enter a value for Left Margin >"};
constexpr std::string_view kRightMarginPrompt[] = {
    "Enter a value for Right Margin >"};
// An item that asks for no value shows a full line with its line end, since nothing is typed after
// it.
constexpr std::string_view kMarginsCleared[] = {"Margins Cleared\n"};
constexpr std::string_view kVerticalLineSpacingPrompt[] = {
    "Enter a value for Vertical line spacing >"};
constexpr std::string_view kVerticalMotionIndexPrompt[] = {
    "Enter a value for Vertical Motion Index >"};
constexpr std::string_view kDisplayFunctionsOn[] = {"Display Functions On\n"};
constexpr std::string_view kDisplayFunctionsOff[] = {"Display Functions Off\n"};
constexpr std::string_view kTransparentPrompt[] = {
    "Enter the number of Transparent characters >"};
constexpr std::string_view kPerforationSkipOn[] = {"Perforation Skip On\n"};
constexpr std::string_view kPerforationSkipOff[] = {"Perforation Skip Off\n"};
constexpr std::string_view kEnableWrapAround[] = {"Enable Wrap-Around Mode\n"};
constexpr std::string_view kDisableWrapAround[] = {
    "Disable Wrap-Around Mode\n"};
constexpr std::string_view kCopiesPrompt[] = {
    "Enter the Number of Copies to Print >"};
// The range is a hint to the user: the menu model in the tests sends whatever number or text is
// typed, up to 200 characters.
constexpr std::string_view kPaperFeedPrompt[] = {
    "Enter Type of Paper Feed  0-3  >"};
constexpr std::string_view kPerformingReset[] = {"Performing Reset\n"};
constexpr std::string_view kPerformingSelfTest[] = {"Performing Self Test\n"};
constexpr std::string_view kLineTerminationPrompt[] = {
    "Enter Line Termination Type  0-3  >"};
constexpr std::string_view kDestinationPrompt[] = {
    "Enter a Device/File name >"};
// The wording holds only if PRN is opened again after the refusal, as the menu model does.
constexpr std::string_view kOpenFailed[] = {
    "Error Opening Device/File defaulting to device PRN\n"};
constexpr std::string_view kOpened[] = {"Device/File Opened\n"};

// The doubled LFs leave a blank row after each of the first two strings, so six strings fill eight
// rows. The prompt is drawn on row 13, so the banner must end above it.
constexpr std::string_view kBanner[] = {
    "fontloom        Ver.1.01          Ombrin\n\n",
    "This utility makes selecting a LaserJet format easy !\n\n",
    "The 92286A font cartridge contains fonts A B C on Menu A \n",
    "The LaserJet printer contains fonts      D E on Menu A \n",
    "The 92286B font cartridge contains fonts A B C D E on Menu B \n",
    "                                           & C     on Menu A \n",
};

constexpr std::string_view kTopPrompt[] = {"Choose <M>enus <Q>uit."};

constexpr std::string_view kSendError[] = {"Error sending to device/file\n"};

// Each block with its name, so that the order is checked, not kept by
// hand.
struct NamedBlock {
  Text name;
  TextBlock block;
};

// to_array takes the length from the entries written here, so size() is a real count to hold
// against kTextBlockCount.
constexpr auto kNamedBlocks = std::to_array<NamedBlock>({
    {Text::kTestText, kTestText},
    {Text::kMenuLoopScreen, kMenuLoopScreen},
    {Text::kAcknowledgement, kAcknowledgement},
    {Text::kRejection, kRejection},
    {Text::kMenuATable, kMenuATable},
    {Text::kFontMenuPrompt, kFontMenuPrompt},
    {Text::kMenuBTable, kMenuBTable},
    {Text::kMenuPTable, kMenuPTable},
    {Text::kPageMenuPrompt, kPageMenuPrompt},
    {Text::kPageLengthPrompt, kPageLengthPrompt},
    {Text::kTextLengthPrompt, kTextLengthPrompt},
    {Text::kTopMarginPrompt, kTopMarginPrompt},
    {Text::kLeftMarginPrompt, kLeftMarginPrompt},
    {Text::kRightMarginPrompt, kRightMarginPrompt},
    {Text::kMarginsCleared, kMarginsCleared},
    {Text::kVerticalLineSpacingPrompt, kVerticalLineSpacingPrompt},
    {Text::kVerticalMotionIndexPrompt, kVerticalMotionIndexPrompt},
    {Text::kDisplayFunctionsOn, kDisplayFunctionsOn},
    {Text::kDisplayFunctionsOff, kDisplayFunctionsOff},
    {Text::kTransparentPrompt, kTransparentPrompt},
    {Text::kPerforationSkipOn, kPerforationSkipOn},
    {Text::kPerforationSkipOff, kPerforationSkipOff},
    {Text::kEnableWrapAround, kEnableWrapAround},
    {Text::kDisableWrapAround, kDisableWrapAround},
    {Text::kCopiesPrompt, kCopiesPrompt},
    {Text::kPaperFeedPrompt, kPaperFeedPrompt},
    {Text::kPerformingReset, kPerformingReset},
    {Text::kPerformingSelfTest, kPerformingSelfTest},
    {Text::kLineTerminationPrompt, kLineTerminationPrompt},
    {Text::kDestinationPrompt, kDestinationPrompt},
    {Text::kOpenFailed, kOpenFailed},
    {Text::kOpened, kOpened},
    {Text::kBanner, kBanner},
    {Text::kTopPrompt, kTopPrompt},
});

// Two swapped entries fail at the first of them, and an entry left out of the middle fails where
// the next one has moved up.
constexpr bool in_the_order_of_text() {
  for (std::size_t i = 0; i < kNamedBlocks.size(); ++i) {
    if (static_cast<std::size_t>(kNamedBlocks[i].name) != i) return false;
  }
  // Entries missing at the end leave the loop content, so only the count reveals them.
  return kNamedBlocks.size() == kTextBlockCount;
}
static_assert(in_the_order_of_text(), "one block for each Text, in order");

}  // namespace

// constinit makes the compiler refuse any start-up code here, so the table is ready even for other
// files' static initializers.
constinit const std::array<TextBlock, kTextBlockCount> text_blocks = [] {
  std::array<TextBlock, kTextBlockCount> blocks{};
  // The assertion above has shown both arrays to be equally long, so i stays within kNamedBlocks.
  for (std::size_t i = 0; i < blocks.size(); ++i)
    blocks[i] = kNamedBlocks[i].block;
  return blocks;
}();

// Has no Text value, so it is reached by this name and not by an index into text_blocks.
const TextBlock send_error_text = kSendError;

// One piece of text without a line end, so a plain view serves instead of a block.
const std::string_view waiting_text =
    "Waiting for device/file to take the data";

const std::string_view answer_waiting_text =
    "Waiting for the printer to answer";

}  // namespace fontloom
