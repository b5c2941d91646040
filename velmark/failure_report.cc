#include "failure_report.h"

#include <array>

namespace velmark {
namespace {

// Right-aligned in a field of 5, blanks on the left.
void AppendField(FailureReport& report, std::uint16_t value, unsigned base) {
  std::array<char, 5> field{' ', ' ', ' ', ' ', ' '};
  std::size_t at = field.size();
  do {
    field[--at] = "0123456789ABCDEF"[value % base];
    value = static_cast<std::uint16_t>(value / base);
  } while (value != 0);
  report.Append({field.data(), field.size()});
}

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

void FormatFailureReport(const Failure& failure, FailureReport& report) {
  report.Clear();
  report.Append("? Error: ");
  report.Append(failure.message.view());
  report.Append(kLineEnd);
  report.Append("  Error Code");
  AppendField(report, failure.errorCode, 10);
  if (failure.status != 0) {
    report.Append(", Status ");
    AppendField(report, failure.status, 16);
  }
  report.Append(kLineEnd);
  report.Append("PC =");
  AppendField(report, static_cast<std::uint16_t>(failure.place.step), 16);
  report.Append(":");
  AppendField(report, static_cast<std::uint16_t>(failure.place.check), 16);
  report.Append(", FP =");
  AppendField(report, failure.place.word, 16);
  report.Append(", SP =");
  AppendField(report, failure.place.printerBytes, 16);
  report.Append(kLineEnd);
}

}  // namespace velmark
