/*
 * Fills the function and word tables row by row and looks typed words up in them. A word's row
 * holds the index of its function, so the function is added first and its index handed to AddWord.
 */
#include "function_table.h"

namespace velmark {
namespace {

// The next free row of rows, which count counts, and count grown by it;
// null when the rows are full.
template <typename Row, std::size_t kRows>
Row* NextRow(std::array<Row, kRows>& rows, std::int16_t& count) {
  if (count < 0 || count >= static_cast<std::int16_t>(kRows)) return nullptr;
  Row& row = rows[static_cast<std::size_t>(count)];
  ++count;
  return &row;
}

}  // namespace

std::int16_t AddFunction(FunctionTable& table, const Code& code,
                         std::string_view message) {
  // Read before NextRow raises the count, so it is the new row's index.
  std::int16_t index = table.functionCount;
  FunctionEntry* row = NextRow(table.functions, table.functionCount);
  if (row == nullptr) return kNoEntry;
  row->code = code;
  row->message.Assign(message);
  return index;
}

bool AddWord(FunctionTable& table, std::int16_t entry, std::string_view word) {
  FunctionWord* row = NextRow(table.words, table.wordCount);
  if (row == nullptr) return false;
  row->entry = entry;
  row->word.Assign(word);
  return true;
}

// Searches from the last row back for a word that begins with typed: with the rows of
// kFunctionContents, c finds clear, not compressed. An empty typed matches the last row.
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
