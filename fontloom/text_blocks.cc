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

constexpr std::string_view kMenuLoopScreen[] = {
    "\n\nChoose Menu <A> or <B> for Font selection tables or <Q>uit\n",
    "\nChoose Menu <P> for Setting Page parameters\n",
    "\n\n>",
};

constexpr std::string_view kAcknowledged[] = {
    "Acknowledged & sent to device/file\n"};
constexpr std::string_view kInvalid[] = {"Invalid selection, try again\n"};

// Line 2 of menus A and B.
constexpr std::string_view kUnderscoreRule =
    "_______________________________________________________________\n";

// Table lines are 63 characters wide, trailing blanks included.
constexpr std::string_view kMenuA[] = {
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

constexpr std::string_view kFontPrompt[] = {
    "Select A B C D E  for font, <T>est <Q>uit.\n"};

constexpr std::string_view kMenuB[] = {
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

constexpr std::string_view kMenuP[] = {
    "**MENU P**                                                     \n",
    "A: Page Length      H: Vert Motion Ind  O: Disable Wrap        \n",
    "B: Text Length      I: Display Func On  P: # of Copies         \n",
    "C: Top Margin       J: Display Func Off R: Paper Feed          \n",
    "D: Left Margin      K: Transparent      S: Reset               \n",
    "E: Right Margin     L: Perf Skip On     T: Self Test           \n",
    "F: Clear Margin     M: Perf Skip Off    U: Line Term           \n",
    "G: Vert Ln Space    N: Enable Wrap      V: Device dest         \n",
};

constexpr std::string_view kPagePrompt[] = {"Select A through V, <Q>uit."};

// Prompts end without a line end, so typing follows them on the row.
constexpr std::string_view kBlock9[] = {"Enter a value for Page Length >"};
constexpr std::string_view kBlock10[] = {"Enter a value for Text Length >"};
constexpr std::string_view kBlock11[] = {"Enter a value for Top Margin >"};
constexpr std::string_view kBlock12[] = {"Enter a value for Left Margin >"};
constexpr std::string_view kBlock13[] = {"Enter a value for Right Margin >"};
constexpr std::string_view kBlock14[] = {"Margins Cleared\n"};
constexpr std::string_view kBlock15[] = {
    "Enter a value for Vertical line spacing >"};
constexpr std::string_view kBlock16[] = {
    "Enter a value for Vertical Motion Index >"};
constexpr std::string_view kBlock17[] = {"Display Functions On\n"};
constexpr std::string_view kBlock18[] = {"Display Functions Off\n"};
constexpr std::string_view kBlock19[] = {
    "Enter the number of Transparent characters >"};
constexpr std::string_view kBlock20[] = {"Perforation Skip On\n"};
constexpr std::string_view kBlock21[] = {"Perforation Skip Off\n"};
constexpr std::string_view kBlock22[] = {"Enable Wrap-Around Mode\n"};
constexpr std::string_view kBlock23[] = {"Disable Wrap-Around Mode\n"};
constexpr std::string_view kBlock24[] = {
    "Enter the Number of Copies to Print >"};
constexpr std::string_view kBlock25[] = {"Enter Type of Paper Feed  0-3  >"};
constexpr std::string_view kBlock26[] = {"Performing Reset\n"};
constexpr std::string_view kBlock27[] = {"Performing Self Test\n"};
constexpr std::string_view kBlock28[] = {"Enter Line Termination Type  0-3  >"};
constexpr std::string_view kBlock29[] = {"Enter a Device/File name >"};
constexpr std::string_view kBlock30[] = {
    "Error Opening Device/File defaulting to device PRN\n"};
constexpr std::string_view kBlock31[] = {"Device/File Opened\n"};

constexpr std::string_view kBanner[] = {
    "fontloom        Ver.1.01          Ombrin\n\n",
    "This utility makes selecting a LaserJet format easy !\n\n",
    "The 92286A font cartridge contains fonts A B C on Menu A \n",
    "The LaserJet printer contains fonts      D E on Menu A \n",
    "The 92286B font cartridge contains fonts A B C D E on Menu B \n",
    "                                           & C     on Menu A \n",
};

constexpr std::string_view kTopPrompt[] = {"Choose <M>enus <Q>uit."};

}  // namespace

const std::array<TextBlock, kTextBlockCount> text_blocks = {{
    kTestText,        // 0
    kMenuLoopScreen,  // 1
    kAcknowledged,    // 2
    kInvalid,         // 3
    kMenuA,           // 4
    kFontPrompt,      // 5
    kMenuB,           // 6
    kMenuP,           // 7
    kPagePrompt,      // 8
    kBlock9,          // 9
    kBlock10,         // 10
    kBlock11,         // 11
    kBlock12,         // 12
    kBlock13,         // 13
    kBlock14,         // 14
    kBlock15,         // 15
    kBlock16,         // 16
    kBlock17,         // 17
    kBlock18,         // 18
    kBlock19,         // 19
    kBlock20,         // 20
    kBlock21,         // 21
    kBlock22,         // 22
    kBlock23,         // 23
    kBlock24,         // 24
    kBlock25,         // 25
    kBlock26,         // 26
    kBlock27,         // 27
    kBlock28,         // 28
    kBlock29,         // 29
    kBlock30,         // 30
    kBlock31,         // 31
    kBanner,          // 32
    kTopPrompt,       // 33
}};

}  // namespace fontloom
