#include "print_backend/job_run.h"

#include <gtest/gtest.h>

#include <string>

namespace print_backend {
namespace {

TEST(JobRunTest, CopiesAreTheServersNumberOfOneOrMore) {
  struct Case {
    std::string text;
    std::uint32_t copies;
  } cases[] = {
      {"1", 1},  {"2", 2},  {"0010", 10}, {"999999999", 999999999},
      {"0", 0},  {"", 0},   {"-1", 0},    {"1000000000", 0},
      {" 2", 0}, {"2x", 0}, {"+2", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReadCopies(c.text), c.copies) << "'" << c.text << "'";
}

}  // namespace
}  // namespace print_backend
