/*
 * Checks how names are looked up, bound and opened, using real files, commands and FIFOs in a
 * temporary folder. Most tests set or clear a DEVICE_ variable, bind an entry of the fixture's own
 * small table and open it, so that no real printer port is touched. Those that go through
 * BindOutputName use the library's full table instead. Whatever changes the process itself, such
 * as its session or its standard output, runs in a child process.
 */
#include "device_io/binding.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <string>

#include "testing/files.h"
#include "testing/program_run.h"

namespace device_io {
namespace {

using printer_testing::in_child_process;
using printer_testing::read_file;

// Tests pick entries by index: 0 is CON, 1 is PRN, 2 is LPT1 and 3 is NUL. Both printer entries
// lead to a path in the folder where nothing exists yet.
class BindingTest : public ::testing::Test {
 protected:
  // Clears what the caller's environment may bind; run again afterwards, it keeps one test's
  // setenv from reaching the next.
  void SetUp() override {
    for (const char* name : {"DEVICE_LPT1", "DEVICE_LPT2", "DEVICE_COM1",
                             "DEVICE_CON", "DEVICE_NUL"})
      unsetenv(name);
  }
  void TearDown() override { SetUp(); }

  printer_testing::TemporaryFolder folder_;
  // Must stay declared before table_, whose entries hold pointers into this string: members are
  // initialised in order of declaration, and changing the string later could leave those pointers
  // dangling.
  std::string missing_ = folder_.path("lp0");
  std::array<DeviceDefault, 4> table_{{
      {"CON", "CON", "/dev/tty", true},
      {"PRN", "LPT1", missing_.c_str()},
      {"LPT1", "LPT1", missing_.c_str()},
      {"NUL", "NUL", "/dev/null"},
  }};
};

// The misses mark the limits of the lookup: a second colon, a trailing blank, a suffix or a
// shortened name makes it a file name.
TEST_F(BindingTest, NamesAreFoundInAnyCaseWithOrWithoutAColon) {
  struct Case {
    const char* typed;
    const char* found;  // nullptr: a file name
  } cases[] = {
      {"PRN", "PRN"},      {"prn", "PRN"},    {"Prn:", "PRN"},
      {"lpt1:", "LPT1"},   {"nul", "NUL"},    {"prn.txt", nullptr},
      {"lpt1::", nullptr}, {"", nullptr},     {":", nullptr},
      {"lpt", nullptr},    {"PRN ", nullptr}, {"aux", "AUX"},
      {"Com4:", "COM4"},   {"con", "CON"},    {"lPt3", "LPT3"},
  };
  for (const Case& c : cases) {
    const DeviceDefault* device = FindDevice(c.typed);
    if (c.found == nullptr) {
      EXPECT_EQ(device, nullptr) << c.typed;
    } else {
      ASSERT_NE(device, nullptr) << c.typed;
      // found is compared as text here, since name is a string_view, so "prn" must lead to the
      // entry PRN itself and not to LPT1, its other name.
      EXPECT_EQ(device->name, c.found);
    }
  }
}

TEST_F(BindingTest, VariableBindsTheDeviceAndItsOtherName) {
  Binding unset = BindingOf(table_[1]);
  EXPECT_STREQ(unset.target, missing_.c_str());
  EXPECT_FALSE(unset.from_environment);
  setenv("DEVICE_LPT1", "|cat", 1);
  // One variable must reach both names. BindingOf returns its value untouched, with the bar still
  // on; the bar goes when BindDevice parses the target.
  for (const DeviceDefault& device : {table_[1], table_[2]}) {
    Binding bound = BindingOf(device);
    EXPECT_STREQ(bound.target, "|cat") << device.name;
    EXPECT_TRUE(bound.from_environment);
  }
}

TEST_F(BindingTest, EachKindOfBindingOpens) {
  std::string file = folder_.path("printer.prn"),
              received = folder_.path("received");
  { std::ofstream(file) << "before|"; }
  std::string command = "|cat > '" + received + "'";
  // The same steps for a path and for a command. The file's earlier "before|" shows that a bound
  // path is appended to, and the command's output is read only after Close has returned.
  for (const std::string& target : {file, command}) {
    setenv("DEVICE_LPT1", target.c_str(), 1);
    Device device;
    Reason why;
    ASSERT_TRUE(OpenBound(BindDevice(table_[1]), device, &why)) << why.view();
    EXPECT_TRUE(device.Write("bytes", 5, &why));
    EXPECT_TRUE(device.Close(&why)) << why.view();
  }
  EXPECT_EQ(read_file(file), "before|bytes");  // appended to
  EXPECT_EQ(read_file(received), "bytes");

  // BindDevice has no way to report a bad target, so an empty host or a blank command in a
  // variable comes to light only when OpenBound tries it.
  setenv("DEVICE_LPT1", "socket://", 1);
  Device device;
  Reason why;
  EXPECT_FALSE(OpenBound(BindDevice(table_[1]), device, &why));
  EXPECT_EQ(why.view(), "no printer host given");
  setenv("DEVICE_LPT1", "|  ", 1);
  EXPECT_FALSE(OpenBound(BindDevice(table_[1]), device, &why));
  EXPECT_EQ(why.view(), "empty command");
}

// Opened as its name was bound: whatever the name, the same as it said.
bool OpenGiven(const char* name, Device& device, Reason* why,
               Dash dash = Dash::kStandardOutput) {
  // A refused name never gets as far as OpenBound, and why then holds the reason from whichever
  // step failed.
  BoundName bound;
  return BindOutputName(name, bound, why, dash) &&
         OpenBound(bound, device, why);
}

TEST_F(BindingTest, NameGivenIsAFileOrANetworkPrinterButNeverACommand) {
  // The command would leave a file "ran" behind; its absence at the end shows that nothing was
  // run.
  std::string file = folder_.path("memo.pcl"),
              command = "|touch '" + folder_.path("ran") + "'";
  { std::ofstream(file) << "old"; }
  Device device;
  Reason why;
  // A plain name is truncated, so "old" gives way to "new", unlike a path bound by a variable,
  // which is appended to.
  ASSERT_TRUE(OpenGiven(file.c_str(), device, &why)) << why.view();
  EXPECT_TRUE(device.Write("new", 3, &why));
  EXPECT_TRUE(device.Close(&why));
  EXPECT_EQ(read_file(file), "new");  // emptied at the switch
  // "|touch ..." is neither run nor made a file of that name.
  EXPECT_FALSE(OpenGiven(command.c_str(), device, &why));
  EXPECT_EQ(why.view(),
            "a command is bound to a device with its DEVICE_ variable");
  EXPECT_FALSE(OpenGiven("|cat", device, &why));
  EXPECT_FALSE(device.is_open());
  EXPECT_NE(access(folder_.path("ran").c_str(), F_OK), 0);
  EXPECT_NE(access("|cat", F_OK), 0);
  // Refused already while binding, with the same words that OpenBound gives for a variable's empty
  // host.
  EXPECT_FALSE(OpenGiven("socket://", device, &why));
  EXPECT_EQ(why.view(), "no printer host given");
  EXPECT_FALSE(OpenGiven("", device, &why));
  EXPECT_EQ(why.view(), "no name given");
}

// What a name given stands for is read once, as it is bound: its kind, the
// device and its binding, and the name that messages show.
TEST_F(BindingTest, NameGivenIsBoundOnceAsWhatItNames) {
  // Set for the whole table, so both "prn:" and "LPT1" come out as the command, though a command
  // typed as a name is refused.
  setenv("DEVICE_LPT1", "|lp -d office", 1);
  struct Case {
    const char* name;
    Dash dash;
    TargetKind kind;
    const char* device;  // nullptr: no device
    std::string_view target;
    std::string_view shown;
  } cases[] = {
      {"prn:", Dash::kStandardOutput, TargetKind::kCommand, "PRN",
       "lp -d office", "prn:"},
      {"LPT1", Dash::kPath, TargetKind::kCommand, "LPT1", "lp -d office",
       "LPT1"},
      {"nul", Dash::kStandardOutput, TargetKind::kPath, "NUL", "/dev/null",
       "nul"},
      {"-", Dash::kStandardOutput, TargetKind::kStandardOutput, nullptr, "-",
       "standard output"},
      {"-", Dash::kPath, TargetKind::kPath, nullptr, "-", "-"},
      {"socket://p:9101", Dash::kStandardOutput, TargetKind::kSocket, nullptr,
       "p:9101", "socket://p:9101"},
      {"memo.pcl", Dash::kStandardOutput, TargetKind::kPath, nullptr,
       "memo.pcl", "memo.pcl"},
  };
  for (const Case& c : cases) {
    BoundName bound;
    Reason why;
    ASSERT_TRUE(BindOutputName(c.name, bound, &why, c.dash)) << c.name;
    // Both sides are const char*, so this compares addresses: given must be the caller's own
    // pointer, not a copy of the text.
    EXPECT_EQ(bound.given, c.name);
    EXPECT_EQ(bound.target.kind, c.kind) << c.name;
    EXPECT_EQ(bound.target.rest, c.target) << c.name;
    EXPECT_EQ(ShownName(bound), c.shown) << c.name;
    if (c.device == nullptr) {
      EXPECT_FALSE(bound.is_device()) << c.name;
    } else {
      ASSERT_TRUE(bound.is_device()) << c.name;
      EXPECT_EQ(bound.binding.device->name, c.device);
    }
  }
}

// The order matters: the default is tried while the path is still missing, and only then does the
// variable, holding that very path, create it.
TEST_F(BindingTest, VariablePathIsCreatedButADefaultNeverIs) {
  Device device;
  Reason why;
  EXPECT_FALSE(OpenBound(BindDevice(table_[1]), device, &why));
  EXPECT_EQ(why.view(), "No such file or directory");
  EXPECT_NE(access(missing_.c_str(), F_OK), 0);

  setenv("DEVICE_LPT1", missing_.c_str(), 1);
  ASSERT_TRUE(OpenBound(BindDevice(table_[1]), device, &why));
  device.Close(nullptr);
  EXPECT_EQ(access(missing_.c_str(), F_OK), 0);
}

TEST_F(BindingTest, ConsoleWithoutATerminalIsStandardOutput) {
  std::string out = folder_.path("stdout");
  // Leaving the session and replacing standard output cannot be undone easily, so a child does
  // both and hands its outcome back as text.
  std::string outcome = in_child_process([&] {
    setsid();  // no controlling terminal from here on
    int file = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(file, STDOUT_FILENO);
    close(file);
    Device device;
    Reason why;
    // A descriptor above 2 shows that the device holds one of its own, so closing it leaves
    // standard output open.
    bool ok = OpenBound(BindDevice(table_[0]), device, &why) &&
              device.fd() > STDERR_FILENO && device.Write("shown", 5, &why) &&
              device.Close(&why);
    // Our standard output stays open for what comes after.
    ok = ok && write(STDOUT_FILENO, "|after", 6) == 6;
    return ok ? std::string("ok") : std::string(why.view());
  });
  EXPECT_EQ(outcome, "ok");
  EXPECT_EQ(read_file(out), "shown|after");

  // Only a default falls back: a bound terminal that fails is a failure.
  std::string bound = in_child_process([&] {
    setsid();
    // The same path as the default, but now from the environment, so OpenDevicePath returns before
    // it reaches the fallback and the plain ENXIO text comes through.
    setenv("DEVICE_CON", "/dev/tty", 1);
    Device device;
    Reason why;
    return OpenBound(BindDevice(table_[0]), device, &why)
               ? std::string("ok")
               : std::string(why.view());
  });
  EXPECT_EQ(bound, "No such device or address");
}

TEST_F(BindingTest, OnlyTheConsoleFallsBackWhenItsDefaultIsMissing) {
  // ENXIO from a default path, as from a port whose hardware is not there:
  // a FIFO without a reader gives it. Any device but the console fails,
  // rather than printing on the standard output.
  std::string fifo = folder_.path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  // A table of its own, since every default must lead to the FIFO. console is left at false in
  // each entry, and that alone keeps ENXIO from turning into standard output.
  const DeviceDefault devices[] = {
      {"PRN", "LPT1", fifo.c_str()},
      {"LPT2", "LPT2", fifo.c_str()},
      {"COM1", "COM1", fifo.c_str()},
      {"NUL", "NUL", fifo.c_str()},
  };
  for (const DeviceDefault& named : devices) {
    BoundName bound = BindDevice(named);
    // Guards the premise: a path from a variable would take the other branch and never reach the
    // console check.
    ASSERT_FALSE(bound.binding.from_environment) << named.name;
    Device device;
    Reason why;
    EXPECT_FALSE(OpenBound(bound, device, &why)) << named.name;
    EXPECT_FALSE(device.is_open()) << named.name;
    EXPECT_EQ(why.error(), ENXIO) << named.name;
    EXPECT_EQ(why.view(), "no reader on the FIFO") << named.name;
  }
}

}  // namespace
}  // namespace device_io
