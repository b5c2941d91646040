// The printer's bytes of a run, made in one place for every front end
// (velmark's own run, the print server's backend, a printer
// application): for a command set and the words, the reset, the tab stops
// and each word's code, in the set's order.
//
//   velmark::WordCheck check = velmark::CheckWords(words);  // first
//   velmark::SendRunCodes(velmark::kEscpSet, words, sink);
#ifndef VELMARK_RUN_CODES_H_
#define VELMARK_RUN_CODES_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "failure_report.h"
#include "function_table.h"

namespace velmark {

constexpr std::int16_t kTabInterval = 8;

// What a run's codes meet, step by step, told to whoever runs them; a
// false ends the run there.
class RunSteps {
 public:
  // Where the run is, for a failure report: its step, and the words taken
  // from the command text so far.
  Step step = Step::kFillTable;
  std::uint16_t wordsTaken = 0;

  // The printer's bytes, in order.
  virtual bool PrinterBytes(std::span<const std::uint8_t> bytes) = 0;
  // A known word, once its code is out: its entry.
  virtual bool KnownWord(const FunctionEntry& entry) {
    (void)entry;
    return true;
  }
  // A word that is none, cut and folded as it was looked up.
  virtual bool UnknownWord(std::string_view word) {
    (void)word;
    return true;
  }
  // One of the run's checks failed: its report's message, error code and
  // status, and the place that looked.
  virtual void Failed(std::string_view message, std::uint16_t errorCode,
                      std::uint16_t status, Check check) = 0;

 protected:
  ~RunSteps() = default;
};

// The whole run's codes: table filled for set, the reset and the tab
// stops, the command text taken from words, then each word looked up and
// its code sent; and, where the set wants them last, the tab stops. True
// when every step went; false when a step said stop or a check failed.
bool RunCodes(CommandSetId set, std::span<const char* const> words,
              FunctionTable& table, RunSteps& steps);

// The next word of text from front, as a run takes it: up to the next
// blank, cut to kWordCapacity and folded to lower case; front moves past
// it and the blanks after it.
void TakeWord(std::string_view text, std::size_t& front, Word& word);

// Told each unknown word, as typed: the index in words of the argument it
// stands in, and the word itself, seen in place there.
class UnknownWordSink {
 public:
  virtual void Take(std::size_t argument, std::string_view word) = 0;

 protected:
  ~UnknownWordSink() = default;
};

// What a front end that takes words from elsewhere, or refuses unknown
// ones, checks first: the words a run would not know, each told to each
// (when given) in order, or words that do not fit the command text.
struct WordCheck {
  enum class Fault : std::uint8_t { kNone, kUnknownWord, kTooLong };
  Fault fault = Fault::kNone;    // kUnknownWord before kTooLong
  std::size_t word = 0;          // the first unknown word's argument
  std::size_t unknownCount = 0;  // the unknown words, all told
};
WordCheck CheckWords(std::span<const char* const> words,
                     UnknownWordSink* each = nullptr);

// Where the printer's bytes of a run go; false once it takes no more.
class CodeSink {
 public:
  virtual bool Take(std::span<const std::uint8_t> bytes) = 0;

 protected:
  ~CodeSink() = default;
};

// The run's printer bytes for set and words into sink: false when sink
// took no more, or a check failed (CheckWords tells which, beforehand).
bool SendRunCodes(CommandSetId set, std::span<const char* const> words,
                  CodeSink& sink);

}  // namespace velmark

#endif  // VELMARK_RUN_CODES_H_
