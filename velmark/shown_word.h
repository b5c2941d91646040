// An unknown word as the console (or, quiet, the standard error) shows it
// in its report: as it was cut and folded, with each control byte escaped,
// so that a word typed can neither move the cursor nor retitle the
// terminal. A word of printable characters is shown as it is; so is a
// tab, which the report shows between the apostrophes.
#ifndef VELMARK_SHOWN_WORD_H_
#define VELMARK_SHOWN_WORD_H_

#include <string_view>

#include "counted_text.h"
#include "function_table.h"

namespace velmark {

// Each byte of a word at most "\xHH".
using ShownWord = CountedText<4 * kWordCapacity>;

// word with C0 controls but HT, DEL and the C1 controls (U+0080 to U+009F
// as UTF-8, or a byte 0x80 to 0x9F of no well-formed character) shown as
// \n, \r or \xHH.
void ShowWord(std::string_view word, ShownWord& shown);

}  // namespace velmark

#endif  // VELMARK_SHOWN_WORD_H_
