/*
 * Builds text word by word, a blank before each but the first; on false it stays cut.
 */
#include "command_text.h"

namespace velmark {

bool JoinWords(std::span<const char* const> words, CommandText& text) {
  text.Clear();
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0 && !text.Append(" ")) return false;
    if (!text.Append(words[i])) return false;
  }
  return true;
}

}  // namespace velmark
