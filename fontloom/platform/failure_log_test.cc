/*
 * Checks that the log drops repeated lines, keeps their order, stops at its capacity and writes
 * itself out once, with a pipe standing in for the standard error.
 */
#include "platform/failure_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace fontloom {
namespace {

std::string written_once(FailureLog& log) {
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  log.write_once(ends[1]);
  log.write_once(ends[1]);  // the second time writes nothing
  // With the write end closed, the read loop meets the end of the input instead of blocking.
  close(ends[1]);
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(ends[0], buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(got));
  close(ends[0]);
  return text;
}

TEST(FailureLogTest, EachLineOnceInTheOrderKept) {
  FailureLog log;
  EXPECT_TRUE(log.empty());
  log.keep("fontloom: PRN: /dev/lp0: No such device\n");
  log.keep("fontloom: memo.pcl: Permission denied\n");
  log.keep("fontloom: PRN: /dev/lp0: No such device\n");
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(written_once(log),
            "fontloom: PRN: /dev/lp0: No such device\n"
            "fontloom: memo.pcl: Permission denied\n");
}

TEST(FailureLogTest, AFullLogKeepsWhatItHas) {
  FailureLog log;
  // Five lines more than fit: file0 to file15 are kept, file16 to file20 are dropped.
  for (std::size_t i = 0; i < FailureLog::kCapacity + 5; ++i)
    log.keep("fontloom: file" + std::to_string(i) + ": reason\n");
  EXPECT_EQ(log.size(), FailureLog::kCapacity);
  EXPECT_EQ(log.line(0), "fontloom: file0: reason\n");
  EXPECT_EQ(log.line(FailureLog::kCapacity - 1),
            "fontloom: file" + std::to_string(FailureLog::kCapacity - 1) +
                ": reason\n");
}

}  // namespace
}  // namespace fontloom
