// The device on paths: the modes, the failures, a FIFO.
#include "device_io/device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "device_io/testing/device_tests.h"
#include "testing/files.h"
#include "testing/program_run.h"

namespace device_io {
namespace {

using namespace device_io::test;
using printer_testing::eventually;
using printer_testing::in_child_process;
using printer_testing::read_file;
using printer_testing::TemporaryFolder;

// The cases run in order and build on one file: existing goes from "old|" to "old|new" to
// "old|newnew", and the last case cuts it back to "new". Reordering them breaks the expected
// contents.
TEST(DevicePathTest, ModesAppendCreateOrTruncate) {
  TemporaryFolder folder;
  std::string existing = folder.path("existing"), fresh = folder.path("new");
  { std::ofstream(existing) << "old|"; }
  struct Case {
    std::string path;
    PathMode mode;
    std::string after;  // what the file holds after writing "new"
  } cases[] = {
      {existing, PathMode::kAppend, "old|new"},
      {existing, PathMode::kAppendOrCreate, "old|newnew"},
      {fresh, PathMode::kAppendOrCreate, "new"},
      {existing, PathMode::kCreateOrTruncate, "new"},
  };
  for (const Case& c : cases) {
    Device device;
    Reason why;
    ASSERT_TRUE(device.OpenPath(c.path.c_str(), c.mode, &why)) << why.view();
    // The descriptor must lie above 2, clear of the standard streams' numbers.
    EXPECT_GT(device.fd(), STDERR_FILENO);
    EXPECT_TRUE(device.Write("new", 3, &why));
    EXPECT_TRUE(device.Close(&why));
    EXPECT_EQ(read_file(c.path), c.after);
  }
  Device device;
  Reason why;
  std::string missing = folder.path("missing");
  // Plain kAppend is the mode that needs the file to exist, so a mistyped path is an error and
  // leaves no new file behind.
  EXPECT_FALSE(device.OpenPath(missing.c_str(), PathMode::kAppend, &why));
  EXPECT_EQ(why.view(), "No such file or directory");
  EXPECT_EQ(why.error(), ENOENT);
  EXPECT_NE(access(missing.c_str(), F_OK), 0);  // never created
}

TEST(DevicePathTest, FailuresSayWhy) {
  TemporaryFolder folder;
  std::string read_only = folder.path("read-only"), fifo = folder.path("fifo");
  { std::ofstream(read_only) << "kept"; }
  chmod(read_only.c_str(), 0444);
  // A plain user needs search permission on the folder to reach the file. Without it the open
  // would be refused at the folder with the same words, and the file's own mode would go untested.
  chmod(folder.path().c_str(), 0755);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  struct Case {
    std::string path;
    PathMode mode;
    bool as_plain_user;
    std::string expected;
  } cases[] = {
      {folder.path("no/such/folder"), PathMode::kAppendOrCreate, false,
       "No such file or directory"},
      {folder.path(), PathMode::kAppendOrCreate, false, "Is a directory"},
      {read_only, PathMode::kAppendOrCreate, true, "Permission denied"},
      {read_only, PathMode::kCreateOrTruncate, true, "Permission denied"},
      {fifo, PathMode::kAppend, false, "no reader on the FIFO"},
      {fifo, PathMode::kCreateOrTruncate, false, "no reader on the FIFO"},
  };
  for (const Case& c : cases) {
    // A wait would be for ever, a reader that never comes: the child's
    // deadline ends it, and the outcome says so.
    std::string outcome = in_child_process(
        [&] {
          Device device;
          Reason why;
          bool ok = device.OpenPath(c.path.c_str(), c.mode, &why);
          // Closed with nullptr, so that the closing cannot write into why, which is for the
          // open's outcome alone.
          if (ok) device.Close(nullptr);
          return ReasonOf(ok, why);
        },
        c.as_plain_user);
    EXPECT_EQ(outcome, c.expected) << c.path;
  }
  // The refused kCreateOrTruncate must fail before anything is cut.
  EXPECT_EQ(read_file(read_only), "kept");

  Device full;
  Reason why;
  // /dev/full opens normally and refuses every write with ENOSPC, so the failure tested here is
  // Write's and not OpenPath's.
  ASSERT_TRUE(full.OpenPath("/dev/full", PathMode::kAppend, &why));
  EXPECT_FALSE(full.Write("x", 1, &why));
  EXPECT_EQ(why.view(), "No space left on device");
  full.Close(nullptr);
}

TEST(DevicePathTest, FifoWithAReaderTakesLargeWritesWhole) {
  TemporaryFolder folder;
  std::string fifo = folder.path("fifo"), copy = folder.path("copy");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  // A slow reader: the writes must block, not fail with EAGAIN.
  std::string command = "sleep 0.3; cat '" + fifo + "' > '" + copy + "'";
  Device reader;
  ASSERT_TRUE(reader.OpenCommand(command.c_str(), nullptr));
  Device device;
  Reason why;
  // Until the reader has opened its end.
  ASSERT_TRUE(eventually([&] {
    return device.OpenPath(fifo.c_str(), PathMode::kAppend, &why);
  })) << why.view();
  // More than a Linux pipe holds by default (65,536 bytes), so Write cannot finish until cat has
  // drained most of it.
  std::string bytes(300'000, 'x');
  EXPECT_TRUE(device.Write(bytes.data(), bytes.size(), &why)) << why.view();
  // The order matters: cat sees the end of the FIFO only once the writing end is closed, and
  // closing reader waits for cat. The other way round, both would wait for ever. The copy is read
  // last, when cat has ended and its output is complete.
  EXPECT_TRUE(device.Close(&why));
  EXPECT_TRUE(reader.Close(&why)) << why.view();
  EXPECT_EQ(read_file(copy).size(), bytes.size());
}

}  // namespace
}  // namespace device_io
