#include "function_table.h"

namespace velmark {

std::int16_t AddFunction(FunctionTable& table, const Code& code,
                         std::string_view message) {
  std::int16_t index = table.functionCount;
  if (index < 0 || index >= static_cast<std::int16_t>(table.functions.size()))
    return kNoEntry;
  FunctionEntry& row = table.functions[static_cast<std::size_t>(index)];
  row.code = code;
  row.message.Assign(message);
  table.functionCount = static_cast<std::int16_t>(index + 1);
  return index;
}

bool AddWord(FunctionTable& table, std::int16_t entry, std::string_view word) {
  std::int16_t index = table.wordCount;
  if (index < 0 || index >= static_cast<std::int16_t>(table.words.size()))
    return false;
  FunctionWord& row = table.words[static_cast<std::size_t>(index)];
  row.entry = entry;
  row.word.Assign(word);
  table.wordCount = static_cast<std::int16_t>(index + 1);
  return true;
}

std::int16_t FindWord(const FunctionTable& table, std::string_view typed) {
  for (std::int16_t i = static_cast<std::int16_t>(table.wordCount - 1); i >= 0;
       --i) {
    const FunctionWord& row = table.words[static_cast<std::size_t>(i)];
    std::string_view stored = row.word.view();
    if (stored.size() < typed.size()) continue;
    if (std::string_view(stored.data(), typed.size()) == typed)
      return row.entry;
  }
  return kNoEntry;
}

}  // namespace velmark
