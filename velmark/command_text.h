// The command text: the words of the command line joined by single
// blanks, of at most 255 characters.
#ifndef VELMARK_COMMAND_TEXT_H_
#define VELMARK_COMMAND_TEXT_H_

#include <cstddef>
#include <span>

#include "counted_text.h"

namespace velmark {

constexpr std::size_t kCommandTextCapacity = 255;
using CommandText = CountedText<kCommandTextCapacity>;

// The words joined by single blanks; false when they do not fit.
bool JoinWords(std::span<const char* const> words, CommandText& text);

}  // namespace velmark

#endif  // VELMARK_COMMAND_TEXT_H_
