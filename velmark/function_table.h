// The printer functions velmark knows and the words that select them.
#ifndef VELMARK_FUNCTION_TABLE_H_
#define VELMARK_FUNCTION_TABLE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "counted_text.h"

namespace velmark {

constexpr std::size_t kMessageCapacity = 80;
constexpr std::size_t kWordCapacity = 15;
using Word = CountedText<kWordCapacity>;

// The bytes one function sends, held in place. The longest is ESC/P's
// normal print, three commands in one.
constexpr std::size_t kCodeCapacity = 8;

namespace code_check {
// Never defined and not constexpr: a code that reaches it does not compile.
void ByteOutOfRange();
}  // namespace code_check

class Code {
 public:
  constexpr Code() = default;
  // Checked as the program is compiled: one to kCodeCapacity bytes, each
  // 0 to 255.
  template <typename... Bytes>
  consteval explicit Code(Bytes... bytes)
      : bytes_{Byte(bytes)...}, size_(sizeof...(Bytes)) {
    static_assert(sizeof...(Bytes) >= 1 && sizeof...(Bytes) <= kCodeCapacity);
  }

  constexpr std::span<const std::uint8_t> view() const {
    return {bytes_.data(), size_};
  }

 private:
  static consteval std::uint8_t Byte(int value) {
    if (value < 0 || value > 255) code_check::ByteOutOfRange();
    return static_cast<std::uint8_t>(value);
  }

  std::array<std::uint8_t, kCodeCapacity> bytes_{};
  std::size_t size_ = 0;
};

struct FunctionEntry {
  Code code;
  ConstantText<kMessageCapacity> message;
};

struct FunctionWord {
  std::int16_t entry = 0;
  ConstantText<kWordCapacity> word;
};

constexpr std::int16_t kNoEntry = -1;

struct FunctionTable {
  std::array<FunctionEntry, 20> functions{};
  std::int16_t functionCount = 0;
  std::array<FunctionWord, 40> words{};
  std::int16_t wordCount = 0;
};

// message and word are velmark's constant texts, held in place for the
// run. Returns the new row's index, or kNoEntry when the table is full.
std::int16_t AddFunction(FunctionTable& table, const Code& code,
                         std::string_view message);
// False when the table is full. The entry index is stored unchecked.
bool AddWord(FunctionTable& table, std::int16_t entry, std::string_view word);
// typed is cut and folded already. The word added last wins.
std::int16_t FindWord(const FunctionTable& table, std::string_view typed);

// The command sets velmark can send: the printer's own, and ESC/P, which
// most dot-matrix printers speak natively or in an emulation. A printer
// cannot be asked which one it is listening to, so the set is chosen.
enum CommandSetId : std::uint8_t { kNativeSet, kEscpSet, kCommandSetCount };

// How a set writes its tab stops.
enum class TabStopForm : std::uint8_t {
  kDigits,  // each stop in three ASCII digits, a comma between stops
  kBinary,  // each stop as one byte
};

// Every run starts with the printer's reset, the code of the function added
// last ("clear"). The tab stops every 8 columns follow: tabsLead, the
// stops in the set's form, tabsEnd; before the words, or after them where
// the printer measures the stops in the pitch in force when they arrive.
struct CommandSet {
  CommandSetId id;           // its place in kCommandSets
  std::string_view name;     // as -e and VELMARK_EMULATION take it
  std::string_view purpose;  // its line in the help text
  Code tabsLead;
  TabStopForm tabStops;
  Code tabsEnd;
  bool tabsAfterWords;
};

constexpr std::uint8_t kNul = 0;
constexpr std::uint8_t kHt = 9;
constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kSi = 15;
constexpr std::uint8_t kDc2 = 18;
constexpr std::uint8_t kCan = 24;
constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kFs = 28;
constexpr std::uint8_t kGs = 29;
constexpr std::uint8_t kRs = 30;
constexpr std::uint8_t kUs = 31;

inline constexpr auto kCommandSets = std::to_array<CommandSet>({
    // ESC HT CR clears the stops and ESC HT starts the new list.
    {kNativeSet, "native",
     "the native command set velmark was made for (the default)",
     Code(kEsc, kHt, kCr, kEsc, kHt), TabStopForm::kDigits, Code(kCr), false},
    // ESC D with the stops replaces them all; NUL ends the list. Stops
    // sent before a pitch change stay where that pitch put them (before
    // elite, every 9.6 columns of the elite text), so they come last.
    {kEscpSet, "escp",
     "ESC/P: ESC/P printers, and most others in their ESC/P emulation",
     Code(kEsc, 'D'), TabStopForm::kBinary, Code(kNul), true},
});

constexpr bool SetsInTheirOrder() {
  for (std::size_t i = 0; i < kCommandSets.size(); ++i) {
    if (kCommandSets[i].id != i) return false;
  }
  return kCommandSets.size() == kCommandSetCount;
}
static_assert(SetsInTheirOrder(), "one row for each CommandSetId, in order");

// What start-up puts into the table, in this order, with the bytes of each
// function in each command set. The words and confirmations are the same in
// every set; the same rows give the word list of the help text and of the
// shell completion.
struct FunctionContents {
  std::array<Code, kCommandSetCount> codes;  // by CommandSetId
  std::string_view message;
  std::array<std::string_view, 2> words;  // an empty second word is none
};

inline constexpr auto kFunctionContents = std::to_array<FunctionContents>({
    // ESC/P: DC2 cancels condensed, which would outlast a pitch change.
    {{Code(kRs), Code(kDc2, kEsc, 'P')},
     "10 characters per inch set.",
     {"10cpi", "pica"}},
    {{Code(kFs), Code(kDc2, kEsc, 'M')},
     "12 characters per inch set.",
     {"12cpi", "elite"}},
    // ESC/P: condensed elite is 20 cpi, so pica first.
    {{Code(kGs), Code(kEsc, 'P', kSi)},
     "17 characters per inch set.",
     {"17cpi", "compressed"}},
    // ESC/P: ESC x takes the binary 0 or 1, not the digit.
    {{Code(kEsc, '1'), Code(kEsc, 'x', 1)},
     "Correspondence quality print selected.",
     {"correspondence", "letter"}},
    {{Code(kEsc, '0'), Code(kEsc, 'x', 0)},
     "Data processing mode selected.",
     {"dataprocessing", ""}},
    // ESC/P: emphasized, double-strike and double width off.
    {{Code(kEsc, 'I'), Code(kEsc, 'F', kEsc, 'H', kEsc, 'W', 0)},
     "Normal print selected.",
     {"normal", ""}},
    // ESC/P: ESC W lasts; SO would end with the line.
    {{Code(kUs), Code(kEsc, 'W', 1)},
     "Double width print selected.",
     {"double", ""}},
    {{Code(kEsc, 'T'), Code(kEsc, 'E')},
     "Half-dot emphasized print selected.",
     {"emphasized", ""}},
    // ESC/P calls it double-strike.
    {{Code(kEsc, 'H'), Code(kEsc, 'G')},
     "Half-dot enhanced print selected.",
     {"enhanced", ""}},
    {{Code(kEsc, '6'), Code(kEsc, '2')}, "6 lines per inch set.", {"6lpi", ""}},
    {{Code(kEsc, '8'), Code(kEsc, '0')}, "8 lines per inch set.", {"8lpi", ""}},
    // ESC/P: ESC @ resets every mode and keeps what was received; CAN
    // would cancel the line alone, leaving the modes as they were.
    {{Code(kCan), Code(kEsc, '@')},
     "Printer modes reset to defaults.",
     {"clear", ""}},
});

// The word of the printer's reset, which every run starts with.
inline constexpr std::string_view kResetWord = "clear";

namespace table_check {

constexpr std::size_t WordCount() {
  std::size_t count = 0;
  for (const FunctionContents& row : kFunctionContents) {
    for (std::string_view word : row.words) {
      if (!word.empty()) ++count;
    }
  }
  return count;
}

// Every row has a code in every set, a message and a first word, each
// within its capacity.
constexpr bool RowsComplete() {
  for (const FunctionContents& row : kFunctionContents) {
    for (const Code& code : row.codes) {
      if (code.view().empty()) return false;
    }
    if (row.message.empty() || row.message.size() > kMessageCapacity ||
        row.words[0].empty())
      return false;
    for (std::string_view word : row.words) {
      if (word.size() > kWordCapacity) return false;
    }
  }
  return true;
}

constexpr std::int16_t RowOfWord(std::string_view word) {
  for (std::size_t i = 0; i < kFunctionContents.size(); ++i) {
    for (std::string_view each : kFunctionContents[i].words) {
      if (each == word) return static_cast<std::int16_t>(i);
    }
  }
  return kNoEntry;
}

}  // namespace table_check

// The reset's entry once start-up has filled the table.
inline constexpr std::int16_t kResetEntry = table_check::RowOfWord(kResetWord);

static_assert(table_check::RowsComplete(),
              "each function has its codes, message and words");
static_assert(kFunctionContents.size() <=
                  std::tuple_size_v<decltype(FunctionTable::functions)>,
              "the functions fit the table");
static_assert(table_check::WordCount() <=
                  std::tuple_size_v<decltype(FunctionTable::words)>,
              "the words fit the table");
// The reset is the function added last, as start-up has always sent it.
static_assert(kResetEntry ==
                  static_cast<std::int16_t>(kFunctionContents.size() - 1),
              "the reset is the last function");

}  // namespace velmark

#endif  // VELMARK_FUNCTION_TABLE_H_
