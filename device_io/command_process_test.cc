// A device that is a command: what it receives, how it ended, its group.
#include "device_io/command_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "device_io/device.h"
#include "device_io/testing/device_tests.h"
#include "testing/files.h"
#include "testing/program_run.h"

namespace device_io {
namespace {

using namespace device_io::test;
using printer_testing::eventually;
using printer_testing::in_child_process;
using printer_testing::read_file;
using printer_testing::shell_wait_for;
using printer_testing::TemporaryFolder;

TEST(DeviceCommandTest, CommandReceivesTheBytesAndIsWaitedFor) {
  TemporaryFolder folder;
  std::string received = folder.path("received");
  std::string command = "sleep 0.2; cat > '" + received + "'";
  Device device;
  Reason why;
  ASSERT_TRUE(device.OpenCommand(command.c_str(), &why));
  std::string bytes = "\x18\x1b\t\r\x1b\t" + std::string(5000, 'z') + '\0';
  EXPECT_TRUE(device.Write(bytes.data(), bytes.size(), &why));
  EXPECT_FALSE(device.Ended(&why));
  EXPECT_TRUE(device.Close(&why)) << why.view();
  EXPECT_EQ(read_file(received), bytes);  // complete once Close returns
}

TEST(DeviceCommandTest, HowTheCommandEndedIsTheReason) {
  struct Case {
    const char* command;
    std::string expected;
    // Held until the bytes are in the pipe, so that it ends after the
    // write, not before it.
    bool ends_without_reading = false;
  } cases[] = {
      {"cat >/dev/null; exit 3", "command exited with status 3"},
      {"cat >/dev/null; kill -9 $$", "command killed by signal SIGKILL"},
      {"cat >/dev/null; kill -TERM $$", "command killed by signal SIGTERM"},
      {"cat >/dev/null; kill -WINCH $$; exit 9",
       "command exited with status 9"},
      // One it has no name for is given by its number.
      {"cat >/dev/null; kill -PWR $$",
       "command killed by signal " + std::to_string(SIGPWR)},
      {"cat >/dev/null", "ok"},
      // Gone without reading: what it left in the pipe is counted.
      {"true", "command ended without taking 5 bytes", true},
      {"exit 0", "command ended without taking 5 bytes", true},
  };
  TemporaryFolder folder;
  int held = 0;
  for (const Case& c : cases) {
    std::string go = folder.path("go" + std::to_string(++held));
    std::string command = c.command;
    if (c.ends_without_reading) command = shell_wait_for(go) + command;
    Device device;
    Reason why;
    ASSERT_TRUE(device.OpenCommand(command.c_str(), &why)) << c.command;
    EXPECT_TRUE(device.Write("bytes", 5, &why))
        << c.command << ": " << why.view();
    ASSERT_TRUE(printer_testing::write_file(go, ""));
    bool ok = device.Close(&why);
    EXPECT_EQ(ReasonOf(ok, why), c.expected) << c.command;
  }
  for (const char* blank : {"", " ", " \t "}) {
    Device device;
    Reason why;
    EXPECT_FALSE(device.OpenCommand(blank, &why));
    EXPECT_EQ(why.view(), "empty command");
    EXPECT_FALSE(device.is_open());
  }
}

TEST(DeviceCommandTest, EndedTellsWithoutWaiting) {
  Device running;
  ASSERT_TRUE(running.OpenCommand("cat >/dev/null", nullptr));
  // A wait would be for ever, cat reading until it is closed: the test's
  // deadline would end it.
  EXPECT_FALSE(running.Ended(nullptr));

  Device gone;
  Reason why;
  ASSERT_TRUE(gone.OpenCommand("exit 2", &why));
  ASSERT_TRUE(eventually([&] { return gone.Ended(&why); }));
  EXPECT_EQ(why.view(), "command exited with status 2");
  Reason at_close;
  EXPECT_FALSE(gone.Close(&at_close));
  EXPECT_EQ(at_close.view(), "command exited with status 2");
  EXPECT_TRUE(running.Close(nullptr));

  // A write to a command that has gone says how it ended.
  Device early;
  ASSERT_TRUE(early.OpenCommand("exit 6", &why));
  ASSERT_TRUE(eventually([&] { return early.Ended(nullptr); }));
  EXPECT_FALSE(early.Write("x", 1, &why));
  EXPECT_EQ(why.view(), "command exited with status 6");
  early.Close(nullptr);
}

TEST(DeviceCommandTest, CommandThatHasEndedFailsEveryWriteForItsFirstReason) {
  // Writes of other sizes after the first, and the close, say what the
  // first said: not how many bytes each of them would have been.
  std::string said = in_child_process([]() -> std::string {
    Device device;
    Reason why;
    if (!device.OpenCommand("exit 0", &why))
      return "not started: " + std::string(why.view());
    if (!eventually([&] { return device.Ended(nullptr); }))
      return "the command did not end";
    std::string text;
    for (int size : {5, 1, 3000}) {
      std::string bytes(static_cast<std::size_t>(size), 'x');
      bool ok = device.Write(bytes.data(), bytes.size(), &why);
      text += ReasonOf(ok, why) + "\n";
    }
    bool ok = device.Close(&why);
    return text + ReasonOf(ok, why) + "\n";
  });
  const std::string first = "command ended without taking 5 bytes\n";
  EXPECT_EQ(said, first + first + first + first);
}

TEST(DeviceCommandTest, CommandRunsInAProcessGroupOfItsOwn) {
  TemporaryFolder folder;
  std::string stat = folder.path("stat");
  std::string command = "cat /proc/self/stat > '" + stat + "'";
  Device device;
  ASSERT_TRUE(device.OpenCommand(command.c_str(), nullptr));
  ASSERT_TRUE(device.Close(nullptr));
  long group = printer_testing::parse_process_stat(read_file(stat)).group;
  ASSERT_GT(group, 0);
  EXPECT_NE(group, static_cast<long>(getpgrp()));
}

TEST(DeviceCommandTest, NoDeviceOpenedBeforeReachesACommandStartedLater) {
  // A console bound to a file and a printer bound to a FIFO, then a
  // command: it has its pipe and our standard descriptors, not theirs.
  TemporaryFolder folder;
  std::string console = folder.path("console");
  std::string fifo = folder.path("fifo");
  std::string listed = folder.path("listed");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  Device file, printer, command;
  Reason why;
  ASSERT_TRUE(file.OpenPath(console.c_str(), PathMode::kAppendOrCreate, &why))
      << why.view();
  ASSERT_TRUE(printer.OpenPath(fifo.c_str(), PathMode::kAppend, &why))
      << why.view();
  std::string script =
      "for fd in /proc/$$/fd/*; do readlink \"$fd\"; done > '" + listed +
      "'; exit 0";
  ASSERT_TRUE(command.OpenCommand(script.c_str(), &why));
  ASSERT_TRUE(command.Close(&why)) << why.view();
  std::string targets = read_file(listed);
  EXPECT_EQ(targets.find(console), std::string::npos) << targets;
  EXPECT_EQ(targets.find(fifo), std::string::npos) << targets;
  EXPECT_NE(targets.find("pipe:"), std::string::npos) << targets;
  close(reader);
}

TEST(DeviceCommandTest, CommandGetsThePipeWhenOurStandardInputIsClosed) {
  TemporaryFolder folder;
  std::string received = folder.path("received");
  std::string command = "cat > '" + received + "'";
  std::string outcome = in_child_process([&] {
    close(STDIN_FILENO);  // the pipe's read end becomes descriptor 0
    Device device;
    Reason why;
    bool ok = device.OpenCommand(command.c_str(), &why) &&
              device.Write("abc", 3, &why) && device.Close(&why);
    return ReasonOf(ok, why);
  });
  EXPECT_EQ(outcome, "ok");
  EXPECT_EQ(read_file(received), "abc");
}

}  // namespace
}  // namespace device_io
