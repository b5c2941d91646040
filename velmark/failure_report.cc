/*
 * Writes a failure as three lines ended by CR LF, appending to one text that is cleared first. The
 * results of the appends are not looked at: the longest report, with a message of 255 characters,
 * takes 338 of the 400.
 */
#include "failure_report.h"

#include "number_text.h"

namespace velmark {
namespace {

// Right-aligned in a field of 5, blanks on the left.
void AppendField(FailureReport& report, std::uint16_t value, Radix radix) {
  // Five digits leave no blank before them: 65535 gives "Error Code65535".
  report.Append(FormatNumber(value, radix, 5, Fill::kBlanks).view());
}

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

void FormatFailureReport(const Failure& failure, FailureReport& report) {
  report.Clear();
  report.Append("? Error: ");
  report.Append(failure.message.view());
  report.Append(kLineEnd);
  report.Append("  Error Code");
  AppendField(report, failure.errorCode, Radix::kDecimal);
  // A status of 0 drops the whole part, comma included.
  if (failure.status != 0) {
    report.Append(", Status ");
    AppendField(report, failure.status, Radix::kHex);
  }
  report.Append(kLineEnd);
  report.Append("PC =");
  AppendField(report, static_cast<std::uint16_t>(failure.place.step),
              Radix::kHex);
  report.Append(":");
  AppendField(report, static_cast<std::uint16_t>(failure.place.check),
              Radix::kHex);
  report.Append(", FP =");
  AppendField(report, failure.place.word, Radix::kHex);
  report.Append(", SP =");
  AppendField(report, failure.place.printerBytes, Radix::kHex);
  report.Append(kLineEnd);
}

}  // namespace velmark
