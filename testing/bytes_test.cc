#include "testing/bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace printer_testing {
namespace {

TEST(BytesTest, RecordsBetweenAreThoseWithTheRestOnBothSides) {
  struct Case {
    std::string text;
    std::size_t records, between;
  } cases[] = {
      {"", 0, 0},        {"abc", 0, 0},
      {"RRabc", 2, 0},                  // before the other writer began
      {"abcRR", 2, 0},                  // after it ended
      {"RaRbRcR", 4, 2},                // in its middle, and at both ends
      {"abRRc", 2, 2},   {"RR", 2, 0},  // no other writer at all
  };
  for (const Case& c : cases) {
    std::size_t records = 0;
    without_records(c.text, "R", records);
    EXPECT_EQ(records, c.records) << c.text;
    EXPECT_EQ(records_between(c.text, "R"), c.between) << c.text;
  }
}

}  // namespace
}  // namespace printer_testing
