/*
 * Checks FindJobOption against the real libcups parser: which option is matched, how quotes and
 * backslashes are undone, and what happens to a value over the capacity.
 */
#include "print_backend/job_options.h"

#include <gtest/gtest.h>

#include <string>

namespace print_backend {
namespace {

// Names match whatever their case, but only as a whole: velmarks is not velmark. Of two settings
// the last one wins, an empty value still counts as found, and control bytes come through
// unchanged.
TEST(JobOptionsTest, OurOptionAmongTheServersAsLibcupsReadsThem) {
  struct Case {
    const char* options;
    OptionFound found;
    std::string value;
  } cases[] = {
      {"", OptionFound::kAbsent, ""},
      {"job-uuid=urn:uuid:1 raw", OptionFound::kAbsent, ""},
      {"velmark=double", OptionFound::kFound, "double"},
      {"job-uuid=urn:uuid:1 velmark=elite,8lpi finishings=3",
       OptionFound::kFound, "elite,8lpi"},
      {"VELMARK=pica", OptionFound::kFound, "pica"},
      {"velmark='dou ble'", OptionFound::kFound, "dou ble"},
      {"velmark=\"a\\\"b\"", OptionFound::kFound, "a\"b"},
      {"velmark=a\\ b", OptionFound::kFound, "a b"},
      {"velmark=elite velmark=pica", OptionFound::kFound, "pica"},
      {"velmarks=elite", OptionFound::kAbsent, ""},
      {"velmark=", OptionFound::kFound, ""},
      {"velmark=\x1b[2J", OptionFound::kFound, "\x1b[2J"},
  };
  for (const Case& c : cases) {
    OptionValue value;
    EXPECT_EQ(FindJobOption(c.options, "velmark", value), c.found) << c.options;
    EXPECT_EQ(std::string(value.view()), c.value) << c.options;
  }
}

TEST(JobOptionsTest, AValueTooLongIsSaidSo) {
  // One byte over the capacity, 8193 in all, is the shortest value that has to be refused.
  std::string options = "velmark=" + std::string(kOptionCapacity + 1, 'e');
  OptionValue value;
  EXPECT_EQ(FindJobOption(options.c_str(), "velmark", value),
            OptionFound::kTooLong);
}

}  // namespace
}  // namespace print_backend
