// The ANSI sequences fontloom draws its screen with, in one place: the
// console writes them and the screen's replay knows them again.
#ifndef FONTLOOM_SCREEN_CODES_H_
#define FONTLOOM_SCREEN_CODES_H_

#include <string_view>

namespace fontloom {

inline constexpr std::string_view kClearScreen =
    "\x1b[2J\x1b[H";  // erase, home
inline constexpr std::string_view kClearPromptRow =
    "\x1b[13;1H\x1b[0K";  // row 13
inline constexpr std::string_view kClearStatusRow =
    "\x1b[14;1H\x1b[0K";  // row 14
inline constexpr int kStatusRow = 14;
inline constexpr std::string_view kBell = "\a";
inline constexpr std::string_view kRubOut = "\b \b";  // back, blank, back

}  // namespace fontloom

#endif  // FONTLOOM_SCREEN_CODES_H_
