/*
 * Checks from one table how ParseTarget sorts a text into a kind and what follows its prefix. Rows
 * close to a prefix, such as "socket:/printer" or "a|b", pin that only the exact prefix at the
 * very start counts. The rest must also be a view into the text given, not a copy, even when it is
 * empty.
 */
#include "device_io/target.h"

#include <gtest/gtest.h>

#include <string>

namespace device_io {
namespace {

TEST(TargetTest, EachTextIsOneKindWithWhatFollowsItsPrefix) {
  struct Case {
    std::string_view text;
    // Changes the outcome only for a text that is exactly "-": "|-" is a command even with
    // kStandardOutput, since the bar is looked at first.
    Dash dash;
    TargetKind kind;
    std::string_view rest;
  } cases[] = {
      {"/dev/lp0", Dash::kPath, TargetKind::kPath, "/dev/lp0"},
      {"|lpr -P x", Dash::kPath, TargetKind::kCommand, "lpr -P x"},
      {"|", Dash::kPath, TargetKind::kCommand, ""},
      {"socket://printer:9101", Dash::kPath, TargetKind::kSocket,
       "printer:9101"},
      {"socket://", Dash::kPath, TargetKind::kSocket, ""},
      // The prefix in its own case only: anything else is a file.
      {"SOCKET://printer", Dash::kPath, TargetKind::kPath, "SOCKET://printer"},
      {"socket:/printer", Dash::kPath, TargetKind::kPath, "socket:/printer"},
      {"a|b", Dash::kPath, TargetKind::kPath, "a|b"},
      {"-", Dash::kPath, TargetKind::kPath, "-"},
      {"-", Dash::kStandardOutput, TargetKind::kStandardOutput, "-"},
      {"--", Dash::kStandardOutput, TargetKind::kPath, "--"},
      {"./-", Dash::kStandardOutput, TargetKind::kPath, "./-"},
      {"|-", Dash::kStandardOutput, TargetKind::kCommand, "-"},
      {"", Dash::kStandardOutput, TargetKind::kPath, ""},
  };
  for (const Case& c : cases) {
    Target target = ParseTarget(c.text, c.dash);
    EXPECT_EQ(target.kind, c.kind) << c.text;
    EXPECT_EQ(target.rest, c.rest) << c.text;
    // In place: the tail of the text itself.
    EXPECT_EQ(target.rest.data() + target.rest.size(),
              c.text.data() + c.text.size())
        << c.text;
  }
}

}  // namespace
}  // namespace device_io
