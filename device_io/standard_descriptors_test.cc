#include "device_io/standard_descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "device_io/binding.h"
#include "device_io/device.h"
#include "device_io/files_to_print.h"
#include "testing/program_run.h"

namespace device_io {
namespace {

bool IsDevNull(int fd) {
  struct stat info {
  }, null{};
  return fstat(fd, &info) == 0 && stat("/dev/null", &null) == 0 &&
         S_ISCHR(info.st_mode) && info.st_rdev == null.st_rdev;
}

TEST(StandardDescriptorsTest, ClosedOnesAreOpenedOnDevNull) {
  // Each set of closed descriptors, given as a bit mask of 0, 1 and 2.
  for (int closed = 1; closed < 8; ++closed) {
    std::string outcome = printer_testing::in_child_process([closed] {
      // Those left open must stay what they were.
      struct stat before[3]{};
      for (int fd = 0; fd < 3; ++fd) fstat(fd, &before[fd]);
      for (int fd = 0; fd < 3; ++fd) {
        if (closed & (1 << fd)) close(fd);
      }
      OpenStandardDescriptors();
      std::string result;
      for (int fd = 0; fd < 3; ++fd) {
        struct stat now {};
        bool same = fstat(fd, &now) == 0 && now.st_dev == before[fd].st_dev &&
                    now.st_ino == before[fd].st_ino;
        result += (closed & (1 << fd)) ? (IsDevNull(fd) ? 'n' : '?')
                                       : (same ? 'k' : '!');
      }
      for (int fd = 0; fd < 3; ++fd)
        result += WasClosedAtStart(fd) == bool(closed & (1 << fd)) ? "" : "?";
      // What is opened next can never be one of them.
      int next = open("/dev/null", O_WRONLY);
      result += next > STDERR_FILENO ? "" : " next is a standard descriptor";
      return result;
    });
    std::string expected;
    for (int fd = 0; fd < 3; ++fd) expected += (closed & (1 << fd)) ? 'n' : 'k';
    EXPECT_EQ(outcome, expected) << "closed mask " << closed;
  }
}

// Only the streams a document is read from, or a printer's bytes written
// to, know it: what stands in for them now would lose the bytes.
TEST(StandardDescriptorsTest, StreamsClosedAtStartAreNoPrinterAndNoDocument) {
  std::string outcome = printer_testing::in_child_process([] {
    setsid();  // no terminal: the console falls back
    close(STDIN_FILENO);
    close(STDOUT_FILENO);
    OpenStandardDescriptors();
    std::string result;
    Device printer;
    Reason why;
    BoundName standard_output;
    result += BindOutputName("-", standard_output, &why) &&
                      OpenBound(standard_output, printer, &why)
                  ? "open"
                  : std::string(why.view());
    result += "; ";
    FilesToPrint files;
    result += files.Add("-", FileIdentity{}, &why) ? "added"
                                                   : std::string(why.view());
    result += "; ";
    // A console without its terminal that carries messages only writes
    // them there, as it always has.
    unsetenv("DEVICE_CON");
    BoundName console = BindDevice(kDeviceNames[0]);
    OpenOptions messages;
    messages.messages_only = true;
    Device shown;
    result += !ConsoleHasNoTerminal(console.binding)      ? "has a terminal"
              : OpenBound(console, shown, &why, messages) ? "open"
                                                          : why.view();
    return result;
  });
  EXPECT_EQ(outcome, "Bad file descriptor; Bad file descriptor; open");
}

}  // namespace
}  // namespace device_io
