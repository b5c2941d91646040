#include "printer_app/status/parallel_status.h"

#include <gtest/gtest.h>

namespace printer_app::status {
namespace {

TEST(ParallelStatusTest, LinesAtTheirActiveLevels) {
  // The bits as the port reads them: 0x20 paper out, 0x10 selected, 0x08
  // no error; 0x80 (BUSY) and 0x40 (ACK) either way.
  struct Case {
    int status;
    PrinterCondition condition;
  } cases[] = {
      {0x18, PrinterCondition::kReady},
      {0xd8, PrinterCondition::kReady},  // BUSY and ACK: still ready
      {0x58, PrinterCondition::kReady},
      {0x38, PrinterCondition::kMediaEmpty},  // paper out, error line high
      {0x30, PrinterCondition::kMediaEmpty},  // paper out, error line low
      {0x20, PrinterCondition::kMediaEmpty},  // and not selected
      {0x08, PrinterCondition::kOffline},     // not selected, no error
      {0x00, PrinterCondition::kOffline},     // not selected, error low
      {0x10, PrinterCondition::kOther},       // selected, error low
      {0x90, PrinterCondition::kOther},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ParallelPortCondition(c.status), c.condition)
        << std::hex << c.status;
}

TEST(PrinterConditionTest, TheStateReasonKeywords) {
  EXPECT_EQ(StateReasonKeyword(PrinterCondition::kReady), "none");
  EXPECT_EQ(StateReasonKeyword(PrinterCondition::kMediaEmpty), "media-empty");
  EXPECT_EQ(StateReasonKeyword(PrinterCondition::kOffline), "offline");
  EXPECT_EQ(StateReasonKeyword(PrinterCondition::kOther), "other");
}

}  // namespace
}  // namespace printer_app::status
