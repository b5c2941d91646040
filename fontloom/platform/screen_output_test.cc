#include "platform/screen_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace fontloom {
namespace {

struct Pipe {
  int ends[2];
  // Its read end never blocks, so that a test reads only what is there.
  Pipe() {
    EXPECT_EQ(pipe(ends), 0);
    EXPECT_EQ(fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
  }
  ~Pipe() {
    close(ends[0]);
    if (ends[1] >= 0) close(ends[1]);
  }
  // What is in the pipe now, without waiting for more.
  std::string drained() {
    std::string text;
    char buffer[16384];
    for (;;) {
      ssize_t got = read(ends[0], buffer, sizeof buffer);
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
      if (static_cast<std::size_t>(got) < sizeof buffer) break;
    }
    return text;
  }
};

TEST(ScreenOutputTest, GathersUntilFlushedOrFull) {
  Pipe screen;
  ScreenOutput output(screen.ends[1]);
  output.write("\x1b[2J");
  output.write("banner");
  output.flush();
  EXPECT_EQ(screen.drained(), "\x1b[2Jbanner");
  output.flush();  // nothing gathered: nothing written
  // More than the buffer holds goes out as it fills, in order.
  std::string big(10000, 'x');
  big[0] = 'a';
  big[9999] = 'z';
  output.write(big);
  std::string written = screen.drained();
  EXPECT_EQ(written.size(), 8192u);
  output.flush();
  EXPECT_EQ(written + screen.drained(), big);
}

TEST(ScreenOutputTest, DiscardedOutputIsNeverWritten) {
  Pipe screen;
  ScreenOutput output(screen.ends[1]);
  output.write("drawn another way");
  output.discard();
  output.write("after");
  output.flush();
  EXPECT_EQ(screen.drained(), "after");
}

}  // namespace
}  // namespace fontloom
