// The three-line report velmark writes when one of its steps fails.
#ifndef VELMARK_FAILURE_REPORT_H_
#define VELMARK_FAILURE_REPORT_H_

#include <cstdint>
#include <string_view>

#include "counted_text.h"

namespace velmark {

constexpr std::uint16_t kSignedValueOutOfRange = 2056;
constexpr std::uint16_t kSignedMathOverflow = 2054;

// The steps of a run, numbered for good: the manual page lists them. In
// their order, but that the files come after the words, and ESC/P's tab
// stops too, as part of the printer's reset.
enum class Step : std::uint16_t {
  kOpenConsole = 1,
  kOpenPrinter = 2,
  kFillTable = 3,
  kResetPrinter = 4,
  kTakeCommandText = 5,
  kHandleWords = 6,
  kCloseChannels = 7,
  kSendFiles = 8,
};

// Each place in the steps that can find a failure, numbered for good: the
// manual page lists them, and a report must not change when the code does.
enum class Check : std::uint16_t {
  kConsoleOpen = 1,      // the console could not be opened
  kPrinterOpen = 2,      // the printer could not be opened
  kFunctionRow = 3,      // the function table is full
  kWordRow = 4,          // the word table is full
  kTabStopOverflow = 5,  // a tab stop does not fit 16 bits
  kTabStopRange = 6,     // a tab stop the command set cannot send
  kCommandText = 7,      // the words do not fit the command text
  kFunctionIndex = 8,    // a word's entry lies outside the table
  kPrinterBlock = 9,     // a full block did not reach the printer
  kConsoleBlock = 10,    // a full block did not reach the console
  kPrinterClose = 11,    // the printer's last block or its closing failed
  kConsoleClose = 12,    // the console's last block or its closing failed
  kPrinterFiles = 13,    // the printer took no more of the files
};

// Where the failure was found, shown on the "PC =" line:
//   PC = step : check,
//   FP = number of the command word being handled (0 before the first),
//   SP = bytes written to the printer channel so far (low 16 bits).
// All four depend only on the command text and what the devices did.
struct FailurePlace {
  Step step = Step::kOpenConsole;
  Check check = Check::kConsoleOpen;
  std::uint16_t word = 0;
  std::uint16_t printerBytes = 0;
};

struct Failure {
  CountedText<255> message;
  std::uint16_t errorCode = 0;
  std::uint16_t status = 0;
  FailurePlace place;
};

using FailureReport = CountedText<400>;

void FormatFailureReport(const Failure& failure, FailureReport& report);

}  // namespace velmark

#endif  // VELMARK_FAILURE_REPORT_H_
