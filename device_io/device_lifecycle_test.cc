// A device owns its descriptor and its command: closing says how it went
// and waits; being destroyed or moved from never waits, and leaves nothing
// open behind.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>
#include <utility>

#include "device_io/device.h"
#include "testing/files.h"
#include "testing/program_run.h"

namespace device_io {
namespace {

using Clock = std::chrono::steady_clock;

int OpenDescriptors() {
  int count = 0;
  DIR* folder = opendir("/proc/self/fd");
  while (readdir(folder) != nullptr) ++count;
  closedir(folder);
  return count;
}

TEST(DeviceLifecycleTest, DestroyedCommandIsNeitherWaitedForNorLeftOpen) {
  signal(SIGPIPE, SIG_IGN);
  printer_testing::TemporaryFolder folder;
  std::string pid_file = folder.path("pid");
  std::string command = "echo $$ > '" + pid_file + "'; exec sleep 60";
  int before = OpenDescriptors();
  auto start = Clock::now();
  {
    Device device;
    // Its read end, its watch and the pipe: all ours, all closed.
    ASSERT_TRUE(device.OpenCommand(command.c_str(), nullptr));
    EXPECT_GT(OpenDescriptors(), before);
    // The whole line, not only the file: the shell creates it first.
    ASSERT_TRUE(printer_testing::eventually(
        [&] { return printer_testing::read_file(pid_file).ends_with('\n'); }));
  }
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 30.0);
  EXPECT_EQ(OpenDescriptors(), before);
  // It runs on, printing what it was given; ours to end here.
  int pid = std::atoi(printer_testing::read_file(pid_file).c_str());
  ASSERT_GT(pid, 0);
  // Alive, not merely not yet waited for.
  char state = printer_testing::process_state(pid);
  EXPECT_EQ(std::string_view("ZX").find(state), std::string_view::npos)
      << state;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

TEST(DeviceLifecycleTest, MovedDeviceCarriesItsCommandAndItsEnd) {
  signal(SIGPIPE, SIG_IGN);
  Device first;
  ASSERT_TRUE(first.OpenCommand("cat >/dev/null; exit 4", nullptr));
  Device second(std::move(first));
  EXPECT_FALSE(first.is_open());
  EXPECT_TRUE(first.Close(nullptr));  // nothing left there to close
  EXPECT_TRUE(second.Write("x", 1, nullptr));
  Device third;
  third = std::move(second);
  Reason why;
  EXPECT_FALSE(third.Close(&why));
  EXPECT_EQ(why.view(), "command exited with status 4");
  EXPECT_FALSE(third.is_open());
}

}  // namespace
}  // namespace device_io
