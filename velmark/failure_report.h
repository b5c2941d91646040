// The three-line report velmark writes when one of its steps fails.
#ifndef VELMARK_FAILURE_REPORT_H_
#define VELMARK_FAILURE_REPORT_H_

#include <cstdint>
#include <string_view>

#include "counted_text.h"

namespace velmark {

constexpr std::uint16_t kSignedValueOutOfRange = 2056;
constexpr std::uint16_t kSignedMathOverflow = 2054;

// Where the failing operation started, shown on the "PC =" line:
//   PC = step of the run : source line of the failing call,
//   FP = number of the command word being handled (0 before the first),
//   SP = bytes written to the printer channel so far (low 16 bits).
// All four depend only on the command text and what the devices did.
struct FailurePlace {
  std::uint16_t step = 0;
  std::uint16_t line = 0;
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
