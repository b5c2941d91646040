// A device owns its descriptor and its command: closing says how it went
// and waits; being destroyed or moved from never waits, and leaves nothing
// open behind.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <utility>

#include "device_io/device.h"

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
  char folder[] = "/tmp/device-lifecycle-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string pid_file = std::string(folder) + "/pid";
  std::string command = "echo $$ > '" + pid_file + "'; exec sleep 60";
  int before = OpenDescriptors();
  auto start = Clock::now();
  {
    Device device;
    // Its read end, its watch and the pipe: all ours, all closed.
    ASSERT_TRUE(device.OpenCommand(command.c_str(), nullptr));
    EXPECT_GT(OpenDescriptors(), before);
    while (access(pid_file.c_str(), F_OK) != 0 &&
           Clock::now() - start < std::chrono::seconds(30))
      usleep(10'000);
  }
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 30.0);
  EXPECT_EQ(OpenDescriptors(), before);
  // It runs on, printing what it was given; ours to end here.
  FILE* file = fopen(pid_file.c_str(), "r");
  ASSERT_NE(file, nullptr);
  int pid = 0;
  EXPECT_EQ(fscanf(file, "%d", &pid), 1);
  fclose(file);
  EXPECT_EQ(kill(pid, 0), 0);
  kill(pid, SIGKILL);
  std::string remove = "rm -rf '" + std::string(folder) + "'";
  EXPECT_EQ(system(remove.c_str()), 0);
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
