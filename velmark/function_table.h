// The printer functions velmark knows and the words that select them.
#ifndef VELMARK_FUNCTION_TABLE_H_
#define VELMARK_FUNCTION_TABLE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "counted_text.h"

namespace velmark {

constexpr std::size_t kMessageCapacity = 80;
constexpr std::size_t kWordCapacity = 15;
using Word = CountedText<kWordCapacity>;

struct FunctionEntry {
  bool escape = false;  // ESC goes out before code
  std::uint8_t code = 0;
  CountedText<kMessageCapacity> message;
};

struct FunctionWord {
  std::int16_t entry = 0;
  Word word;
};

constexpr std::int16_t kNoEntry = -1;

struct FunctionTable {
  std::array<FunctionEntry, 20> functions{};
  std::int16_t functionCount = 0;
  std::array<FunctionWord, 40> words{};
  std::int16_t wordCount = 0;
};

// Returns the new row's index, or kNoEntry when the table is full.
std::int16_t AddFunction(FunctionTable& table, bool escape, std::uint8_t code,
                         std::string_view message);
// False when the table is full. The entry index is stored unchecked.
bool AddWord(FunctionTable& table, std::int16_t entry, std::string_view word);
// typed is cut and folded already. The word added last wins.
std::int16_t FindWord(const FunctionTable& table, std::string_view typed);

// What start-up puts into the table, in this order. The same rows give the
// word list of the help text and of the shell completion.
struct FunctionContents {
  bool escape;
  std::uint8_t code;
  std::string_view message;
  std::array<std::string_view, 2> words;  // an empty second word is none
};

constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kCan = 24;

inline constexpr std::array<FunctionContents, 12> kFunctionContents{{
    {false, 30, "10 characters per inch set.", {"10cpi", "pica"}},        // RS
    {false, 28, "12 characters per inch set.", {"12cpi", "elite"}},       // FS
    {false, 29, "17 characters per inch set.", {"17cpi", "compressed"}},  // GS
    {true,
     '1',
     "Correspondence quality print selected.",
     {"correspondence", "letter"}},
    {true, '0', "Data processing mode selected.", {"dataprocessing", ""}},
    {true, 'I', "Normal print selected.", {"normal", ""}},
    {false, 31, "Double width print selected.", {"double", ""}},  // US
    {true, 'T', "Half-dot emphasized print selected.", {"emphasized", ""}},
    {true, 'H', "Half-dot enhanced print selected.", {"enhanced", ""}},
    {true, '6', "6 lines per inch set.", {"6lpi", ""}},
    {true, '8', "8 lines per inch set.", {"8lpi", ""}},
    {false, kCan, "Printer modes reset to defaults.", {"clear", ""}},
}};

}  // namespace velmark

#endif  // VELMARK_FUNCTION_TABLE_H_
