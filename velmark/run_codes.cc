#include "run_codes.h"

#include <array>

#include "ascii_case.h"
#include "command_text.h"
#include "number_text.h"

namespace velmark {
namespace {

constexpr char kBlank = ' ';

// A set's tab set-up for an interval, or the check that refused it.
struct TabSetUp {
  CountedText<80> bytes;
  bool refused = false;
  Check check = Check::kTabStopOverflow;
};

constexpr void AppendCode(CountedText<80>& text,
                          std::span<const std::uint8_t> bytes) {
  for (std::uint8_t byte : bytes) {
    const char c = static_cast<char>(byte);
    text.Append({&c, 1});
  }
}

// The set's lead, the stops, its end: worked out as the program is built
// for the interval every run uses, and as it runs for any other.
constexpr TabSetUp MakeTabSetUp(const CommandSet& set, std::int16_t interval) {
  TabSetUp setup;
  AppendCode(setup.bytes, set.tabsLead.view());
  for (int i = 1; i <= 16; ++i) {
    int product = interval * i;
    if (product < INT16_MIN || product > INT16_MAX) {
      setup.refused = true;
      setup.check = Check::kTabStopOverflow;
      return setup;
    }
    // One byte each, and never NUL, which would end the list; or three
    // digits each, so that 8 goes out as "008".
    bool binary = set.tabStops == TabStopForm::kBinary;
    if (binary ? product < 1 || product > 255 : product < 0 || product > 999) {
      setup.refused = true;
      setup.check = Check::kTabStopRange;
      return setup;
    }
    if (binary) {
      const std::uint8_t stop = static_cast<std::uint8_t>(product);
      AppendCode(setup.bytes, {&stop, 1});
      continue;
    }
    setup.bytes.Append(FormatNumber(static_cast<std::uint32_t>(product),
                                    Radix::kDecimal, 3, Fill::kZeros)
                           .view());
    if (i < 16) setup.bytes.Append(",");
  }
  AppendCode(setup.bytes, set.tabsEnd.view());
  return setup;
}

constexpr auto kTabSetUps = [] {
  std::array<TabSetUp, kCommandSetCount> setups{};
  for (std::size_t i = 0; i < setups.size(); ++i)
    setups[i] = MakeTabSetUp(kCommandSets[i], kTabInterval);
  return setups;
}();

// Fills table as start-up does, in the order of kFunctionContents, with
// set's codes: false, and the check, when a row does not fit.
bool FillFunctionTable(FunctionTable& table, CommandSetId set, Check& failed) {
  table.functionCount = 0;
  table.wordCount = 0;
  for (const FunctionContents& row : kFunctionContents) {
    std::int16_t index = AddFunction(table, row.codes[set], row.message);
    if (index == kNoEntry) {
      failed = Check::kFunctionRow;
      return false;
    }
    for (std::string_view word : row.words) {
      if (word.empty()) continue;
      if (!AddWord(table, index, word)) {
        failed = Check::kWordRow;
        return false;
      }
    }
  }
  return true;
}

// One run's codes, as a run of the steps: each a function of its own.
class CodeRun {
 public:
  CodeRun(CommandSetId set, FunctionTable& table, RunSteps& steps)
      : setId_(set), set_(kCommandSets[set]), table_(table), steps_(steps) {}

  bool Run(std::span<const char* const> words) {
    steps_.step = Step::kFillTable;
    Check failed = Check::kFunctionRow;
    if (!FillFunctionTable(table_, setId_, failed))
      return Fail("Signed Value Out of Range", kSignedValueOutOfRange, failed);

    steps_.step = Step::kResetPrinter;
    if (!SendFunction(kResetEntry) ||
        (!set_.tabsAfterWords && !SetTabStops(kTabInterval)))
      return false;

    steps_.step = Step::kTakeCommandText;
    if (!JoinWords(words, commandText_)) {
      steps_.Failed("Parameter retrieval failure", 0, 1, Check::kCommandText);
      // The printer is set up all the same, as after an empty command text.
      steps_.step = Step::kResetPrinter;
      if (set_.tabsAfterWords) SetTabStops(kTabInterval);
      return false;
    }

    steps_.step = Step::kHandleWords;
    if (!HandleWords()) return false;
    steps_.step = Step::kResetPrinter;
    return !set_.tabsAfterWords || SetTabStops(kTabInterval);
  }

 private:
  bool Fail(std::string_view message, std::uint16_t errorCode, Check check) {
    steps_.Failed(message, errorCode, 0, check);
    return false;
  }

  bool SendFunction(std::int16_t index) {
    if (index < 0 ||
        index >= static_cast<std::int16_t>(table_.functions.size()))
      return Fail("Signed Value Out of Range", kSignedValueOutOfRange,
                  Check::kFunctionIndex);
    return steps_.PrinterBytes(
        table_.functions[static_cast<std::size_t>(index)].code.view());
  }

  bool SetTabStops(std::int16_t interval) {
    TabSetUp setup = interval == kTabInterval ? kTabSetUps[setId_]
                                              : MakeTabSetUp(set_, interval);
    if (setup.refused) {
      if (setup.check == Check::kTabStopOverflow)
        return Fail("Signed Math Overflow", kSignedMathOverflow, setup.check);
      return Fail("Signed Value Out of Range", kSignedValueOutOfRange,
                  setup.check);
    }
    // The whole set-up in one piece.
    std::string_view bytes = setup.bytes.view();
    return steps_.PrinterBytes(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  }

  bool HandleWords() {
    // Blanks before the first word are skipped like those between words.
    std::string_view text = commandText_.view();
    std::size_t front = 0;
    while (front < text.size() && text[front] == kBlank) ++front;
    while (front < text.size()) {
      ++steps_.wordsTaken;
      TakeWord(text, front, word_);
      std::int16_t entry = FindWord(table_, word_.view());
      if (entry == kNoEntry) {
        if (!steps_.UnknownWord(word_.view())) return false;
        continue;
      }
      if (!SendFunction(entry) ||
          !steps_.KnownWord(table_.functions[static_cast<std::size_t>(entry)]))
        return false;
    }
    return true;
  }

  const CommandSetId setId_;
  const CommandSet& set_;
  FunctionTable& table_;
  RunSteps& steps_;
  CommandText commandText_;
  Word word_;
};

// The steps of a run that only its printer's bytes are wanted of.
class SinkSteps final : public RunSteps {
 public:
  explicit SinkSteps(CodeSink& sink) : sink_(sink) {}

  bool PrinterBytes(std::span<const std::uint8_t> bytes) override {
    return sink_.Take(bytes);
  }
  bool UnknownWord(std::string_view) override { return false; }
  void Failed(std::string_view, std::uint16_t, std::uint16_t, Check) override {}

 private:
  CodeSink& sink_;
};

}  // namespace

bool RunCodes(CommandSetId set, std::span<const char* const> words,
              FunctionTable& table, RunSteps& steps) {
  return CodeRun(set, table, steps).Run(words);
}

void TakeWord(std::string_view text, std::size_t& front, Word& word) {
  std::string_view rest(text.data() + front, text.size() - front);
  std::size_t n = rest.find(kBlank);
  if (n == std::string_view::npos) n = rest.size();
  word.Clear();
  for (std::size_t i = 0; i < n && i < kWordCapacity; ++i) {
    char c = LowerCase(rest[i]);
    word.Append({&c, 1});
  }
  front += n;
  while (front < text.size() && text[front] == kBlank) ++front;
}

WordCheck CheckWords(std::span<const char* const> words,
                     UnknownWordSink* each) {
  // The words are the same in every set; the table holds them all.
  FunctionTable table;
  Check failed = Check::kFunctionRow;
  FillFunctionTable(table, kNativeSet, failed);
  WordCheck check;
  // Each word given as the run takes the words of its text.
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string_view text = words[i];
    std::size_t front = 0;
    while (front < text.size() && text[front] == kBlank) ++front;
    Word word;
    while (front < text.size()) {
      std::size_t start = front;
      TakeWord(text, front, word);
      if (FindWord(table, word.view()) != kNoEntry) continue;
      if (check.unknownCount++ == 0) {
        check.fault = WordCheck::Fault::kUnknownWord;
        check.word = i;
      }
      if (each == nullptr) continue;
      // As typed: up to the blank that ended it.
      std::size_t end = start;
      while (end < text.size() && text[end] != kBlank) ++end;
      each->Take(i, {text.data() + start, end - start});
    }
  }
  CommandText text;
  if (check.unknownCount == 0 && !JoinWords(words, text))
    check.fault = WordCheck::Fault::kTooLong;
  return check;
}

bool SendRunCodes(CommandSetId set, std::span<const char* const> words,
                  CodeSink& sink) {
  FunctionTable table;
  SinkSteps steps(sink);
  return RunCodes(set, words, table, steps);
}

}  // namespace velmark
