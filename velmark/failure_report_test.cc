/*
 * Formats failures and compares the report text exactly, blanks and line ends included, then tries
 * a message of the full 255 characters. Both tests go through one helper, which fills a Failure
 * and returns the report as a string.
 */
#include "failure_report.h"

#include <gtest/gtest.h>

#include <string>

namespace velmark {
namespace {

std::string Report(std::string_view message, std::uint16_t code,
                   std::uint16_t status, FailurePlace place) {
  Failure failure;
  failure.message.Assign(message);
  failure.errorCode = code;
  failure.status = status;
  failure.place = place;
  FailureReport report;
  FormatFailureReport(failure, report);
  // Copied, since the view points into the local report.
  return std::string(report.view());
}

// The error code is decimal and the other numbers hexadecimal: 70 bytes show as 46, word 12 as C.
// A status of 0 leaves its part out, and code 65535 fills its field with no blank.
TEST(FailureReportTest, ThreeLinesWithFieldsOfFive) {
  struct Case {
    std::string_view message;
    std::uint16_t code, status;
    FailurePlace place;
    const char* expected;
  } cases[] = {
      {"Parameter retrieval failure",
       0,
       1,
       {Step::kTakeCommandText, Check::kCommandText, 0, 70},
       "? Error: Parameter retrieval failure\r\n"
       "  Error Code    0, Status     1\r\n"
       "PC =    5:    7, FP =    0, SP =   46\r\n"},
      {"Device full error in file lpt1:",
       1003,
       0,
       {Step::kOpenPrinter, Check::kPrinterOpen, 0, 0},
       "? Error: Device full error in file lpt1:\r\n"
       "  Error Code 1003\r\n"
       "PC =    2:    2, FP =    0, SP =    0\r\n"},
      {"Signed Value Out of Range",
       2056,
       0xABCD,
       {static_cast<Step>(0xFFFF), static_cast<Check>(0x1F), 12, 65535},
       "? Error: Signed Value Out of Range\r\n"
       "  Error Code 2056, Status  ABCD\r\n"
       "PC = FFFF:   1F, FP =    C, SP = FFFF\r\n"},
      {"m",
       65535,
       0,
       {static_cast<Step>(0), static_cast<Check>(0), 0, 0},
       "? Error: m\r\n  Error Code65535\r\n"
       "PC =    0:    0, FP =    0, SP =    0\r\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Report(c.message, c.code, c.status, c.place), c.expected);
}

TEST(FailureReportTest, LongestMessageFits) {
  std::string message(255, 'x');
  std::string report = Report(message, 1, 0, {});
  // The first line is 9 characters of lead, 255 of message and 2 of line end.
  EXPECT_EQ(report.substr(0, 9 + 255 + 2), "? Error: " + message + "\r\n");
  EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
}

}  // namespace
}  // namespace velmark
