// Every call of the application into the programs' cores, in this one
// place and one at a time: velmark's run_codes.h and fontloom's settings
// are written for a program of one thread, and the server runs jobs side
// by side.
#ifndef PRINTER_APP_CORE_CODES_H_
#define PRINTER_APP_CORE_CODES_H_

#include <span>
#include <string>
#include <string_view>

#include "velmark/function_table.h"

namespace printer_app {

// The bytes of velmark's run in set with words (as its command line takes
// them): the reset, the tab stops and the words, in the set's order.
// False, and why, when the core refuses a word.
bool VelmarkRunCodes(velmark::CommandSetId set,
                     std::span<const std::string_view> words,
                     std::string& codes, std::string& why);

// The bytes fontloom sends for each setting (as its -s takes them), in
// order. False, and why, when one is refused.
bool FontloomSettingCodes(std::span<const std::string_view> settings,
                          std::string& codes, std::string& why);

// velmark's confirmation of word, "12 characters per inch set.", or empty.
std::string_view VelmarkWordMessage(std::string_view word);

// The sequence fontloom sends for one of its font settings ("a:c"), or
// empty.
std::string_view FontloomFontSequence(std::string_view setting);

// The names of fontloom's font settings, "a:a" to "b:e", in order.
std::span<const std::string_view> FontloomFontSettings();

}  // namespace printer_app

#endif  // PRINTER_APP_CORE_CODES_H_
