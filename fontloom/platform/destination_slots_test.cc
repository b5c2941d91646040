// Destinations by name, with the names their failures are given.
#include "platform/destination_slots.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "device_io/binding.h"
#include "testing/files.h"

namespace fontloom {
namespace {

class DestinationSlotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    unsetenv("DEVICE_LPT2");
    // A test may go into the folder; the next starts where this one did.
    start_folder_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(start_folder_, 0);
  }
  void TearDown() override {
    if (start_folder_ >= 0) {
      EXPECT_EQ(fchdir(start_folder_), 0);
      close(start_folder_);
    }
    unsetenv("DEVICE_LPT2");
  }
  std::string path(const std::string& name) const { return folder_.path(name); }
  std::string read(const std::string& name) const {
    std::ifstream file(path(name), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  printer_testing::TemporaryFolder folder_;
  int start_folder_ = -1;
  FailureLog failures_;
  DestinationSlots slots_{failures_};
};

TEST_F(DestinationSlotsTest, FileIsEmptiedThenWrittenAndClosed) {
  std::string memo = path("memo.pcl");
  { std::ofstream(memo) << "old"; }
  int handle = slots_.open(memo);
  ASSERT_GT(handle, 0);
  EXPECT_EQ(slots_.open_descriptor(), handle);
  const std::uint8_t bytes[] = {27, 'E'};
  EXPECT_TRUE(slots_.write(handle, bytes, 2));
  slots_.close(handle);
  EXPECT_EQ(slots_.open_descriptor(), -1);
  EXPECT_EQ(read("memo.pcl"),
            "\x1b"
            "E");
  EXPECT_TRUE(failures_.empty());
}

TEST_F(DestinationSlotsTest, FailuresAreKeptWithTheDevicesNameAndBinding) {
  std::string bound = path("no/such/folder");
  setenv("DEVICE_LPT2", bound.c_str(), 1);
  EXPECT_EQ(slots_.open("lpt2:"), -ENOENT);
  std::string missing = path("missing/memo.pcl");
  EXPECT_EQ(slots_.open(missing), -ENOENT);
  // "-" is a file of that name here; only a run without the screen has
  // it name the standard output.
  ASSERT_EQ(chdir(folder_.path().c_str()), 0);
  int handle = slots_.open("-");
  ASSERT_GT(handle, 0);
  slots_.close(handle);
  EXPECT_EQ(access(path("-").c_str(), F_OK), 0);
  ASSERT_EQ(failures_.size(), 2u);
  EXPECT_EQ(failures_.line(0),
            "fontloom: LPT2: " + bound + ": No such file or directory\n");
  EXPECT_EQ(failures_.line(1),
            "fontloom: " + missing + ": No such file or directory\n");
}

// The start's name is bound once, by the front end: opened by that name,
// at the start or again at V, it is what was bound then, and a failure
// names that binding. Any other name is bound as it is opened.
TEST_F(DestinationSlotsTest, TheStartIsOpenedAsItWasBound) {
  std::string first = path("first"), later = path("later"),
              missing = path("no/such/folder");
  struct Case {
    std::string bound_to;  // DEVICE_LPT2 when the start is bound
    int handle_sign;       // of what opening it gives: > 0 or < 0
    std::string failure;   // kept; empty: none
  } cases[] = {
      {first, 1, ""},
      {missing, -1,
       "fontloom: LPT2: " + missing + ": No such file or directory\n"},
  };
  for (const Case& c : cases) {
    FailureLog failures;
    DestinationSlots slots{failures};
    setenv("DEVICE_LPT2", c.bound_to.c_str(), 1);
    device_io::BoundName start;
    ASSERT_TRUE(device_io::BindOutputName("lpt2", start, nullptr));
    slots.start_with(&start);
    setenv("DEVICE_LPT2", later.c_str(), 1);
    for (int open = 0; open < 2; ++open) {
      int handle = slots.open("lpt2");
      EXPECT_EQ(handle > 0, c.handle_sign > 0) << c.bound_to;
      if (handle > 0) slots.close(handle);
    }
    EXPECT_EQ(access(later.c_str(), F_OK), -1) << c.bound_to;
    // Kept once: the log keeps a line once.
    ASSERT_EQ(failures.size(), c.failure.empty() ? 0u : 1u) << c.bound_to;
    if (!c.failure.empty()) {
      EXPECT_EQ(failures.line(0), c.failure);
    }
  }
  EXPECT_EQ(access(first.c_str(), F_OK), 0);
  // Another name for the same device is bound as it opens.
  int other = slots_.open("LPT2:");
  ASSERT_GT(other, 0);
  slots_.close(other);
  EXPECT_EQ(access(later.c_str(), F_OK), 0);
}

TEST_F(DestinationSlotsTest, NameUpToThePathLimit) {
  // As long as the system takes, and longer than the slot holds: each
  // says so, and neither is cut to a name that would open.
  std::string longest = "a" + std::string(PATH_MAX - 2, 'n');
  EXPECT_EQ(slots_.open(longest), -ENAMETOOLONG);
  EXPECT_EQ(slots_.open("b" + std::string(PATH_MAX + 10, 'n')), -ENAMETOOLONG);
  ASSERT_EQ(failures_.size(), 2u);
  EXPECT_TRUE(failures_.line(0).ends_with(": File name too long\n"));
}

}  // namespace
}  // namespace fontloom
