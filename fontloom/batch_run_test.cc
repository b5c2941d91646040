/*
 * Plays whole command lines through parse_command_line and run_batch into a MemoryPlatform,
 * without a real device. The transcript shows the order of the calls and the byte counts, the
 * contents what each destination received. Every call of run() makes its own platform, so nothing
 * carries over from one run to the next.
 */
#include "batch_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"
#include "fontloom/testing/memory_platform.h"
#include "fontloom/testing/test_support.h"

namespace fontloom {
namespace {

using test::kTestText;

struct Batch {
  std::string transcript;
  std::map<std::string, std::string> contents;
};

Batch run(const std::vector<std::string>& arguments,
          std::vector<std::string> files = {},
          std::set<std::string> failing = {}) {
  std::vector<const char*> pointers;
  for (const std::string& argument : arguments)
    pointers.push_back(argument.c_str());
  CommandLine line = parse_command_line(pointers);
  EXPECT_EQ(line.request, Request::kRun);
  MemoryPlatform platform;
  platform.files = std::move(files);
  platform.failing = std::move(failing);
  // output is null when no -o was given, so it must not reach the string_view; PRN stands in.
  run_batch(platform, line.output_named ? line.output : "PRN",
            line.batch_steps());
  return {platform.transcript, platform.contents};
}

TEST(BatchRunTest, StepsGoOutInOrderThroughOneOpening) {
  Batch batch = run({"-o", "memo.pcl", "-s", "a:a,copies=2", "-p", "letter",
                     "-s", "reset", "-p", "report"},
                    {"LETTER\f", "REPORT\f"});
  // The 26 bytes are the three sequences of a:a, 5 + 4 + 17; copies=2 takes 5 and reset 2.
  EXPECT_EQ(batch.transcript,
            "<open memo.pcl><sent 26><sent 5><print 0><sent 2><print 1>"
            "<close memo.pcl>");
  // The E is a literal of its own because a hex escape takes every hex digit after it: "\x1bE"
  // would be read as one number.
  EXPECT_EQ(batch.contents["memo.pcl"],
            "\x1b&l0O\x1b(8U\x1b(s0p10h12v0s1b3T"
            "\x1b&l2X"
            "LETTER\f"
            "\x1b"
            "E"
            "REPORT\f");
  // No screen, no pause.
  EXPECT_EQ(batch.transcript.find("<pause>"), std::string::npos);
  EXPECT_EQ(batch.transcript.find("\x1b["), std::string::npos);
}

TEST(BatchRunTest, TestPageGoesLineByLineAsTheMenusSendIt) {
  Batch batch = run({"-s", "test-page"});
  EXPECT_EQ(batch.transcript,
            "<open PRN><sent 53><sent 59><sent 67><sent 63><sent 62>"
            "<sent 58><sent 29><close PRN>");
  EXPECT_EQ(batch.contents["PRN"], kTestText);
}

TEST(BatchRunTest, FirstStepThatFailsEndsTheRun) {
  // In both runs a reset waits behind the step that fails; no <sent 2> may show for it, but the
  // close must.
  Batch batch = run({"-o", "bad", "-s", "a:a,reset"}, {}, {"bad"});
  EXPECT_EQ(batch.transcript, "<open bad><send bad failed><close bad>");
  Batch file = run({"-p", "missing", "-s", "reset"});  // index out of range
  EXPECT_EQ(file.transcript, "<open PRN><print 0><close PRN>");
}

}  // namespace
}  // namespace fontloom
