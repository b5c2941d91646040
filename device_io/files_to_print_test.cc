// Files to print, checked before the printer opens and sent whole, by the
// system's own copy where both ends allow it or through the buffer.
#include "device_io/files_to_print.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "testing/bytes.h"
#include "testing/fake_printer.h"
#include "testing/files.h"

namespace device_io {
namespace {

using printer_testing::read_file;
using printer_testing::write_file;

// Checks that a document given to a FilesToPrint arrives byte for byte at a file, a command and a
// network printer, and that an unsuitable one is refused by Add. The tests that send keep the
// order a caller needs: Add opens and checks the document, the Device is opened, Send copies it,
// and Close comes before the output is read back. The fixture's folder holds documents and outputs
// alike.
class FilesToPrintTest : public ::testing::Test {
 protected:
  void SetUp() override { signal(SIGPIPE, SIG_IGN); }
  std::string Path(const std::string& name) { return folder_.path(name); }
  printer_testing::TemporaryFolder folder_;
};

TEST_F(FilesToPrintTest, EachGoesWholeToEveryKindOfPrinter) {
  // The odd length is no multiple of an even buffer size, so a copy in such pieces ends with a
  // short one.
  const std::string document =
      printer_testing::bytes_to_print(3 * 1024 * 1024 + 7);
  write_file(Path("document"), document);
  std::string received = Path("received");
  printer_testing::FakePrinter network(
      printer_testing::PrinterBehaviour::kReadAll);
  ASSERT_TRUE(network.ready());
  struct Case {
    const char* what;
    std::string out;  // where the printer writes: a file, or a command's
    bool command;
  } cases[] = {
      {"a file open to append, through the buffer", Path("printer.prn"), false},
      {"a command, by sendfile", "cat > '" + received + "'", true},
  };
  for (const Case& c : cases) {
    FilesToPrint files;
    Reason why;
    // An identity with known false equals no other, so the check for the printer's own file cannot
    // refuse here.
    ASSERT_TRUE(files.Add(Path("document").c_str(), {}, &why)) << why.view();
    Device printer;
    ASSERT_TRUE(c.command ? printer.OpenCommand(c.out.c_str(), &why)
                          : printer.OpenPath(c.out.c_str(),
                                             PathMode::kCreateOrTruncate, &why))
        << why.view();
    // These 6 bytes and the 4 after the document show that the copy keeps its place in the output;
    // they are the 10 added to the size below.
    ASSERT_TRUE(printer.Write("codes|", 6, &why));
    EXPECT_EQ(files.Send(0, printer, &why), FilesToPrint::Outcome::kSent)
        << c.what << ": " << why.view();
    if (!c.command) {
      // Written at its end from here on, as before the copy.
      int flags = fcntl(printer.fd(), F_GETFL);
      EXPECT_NE(flags & O_APPEND, 0) << c.what;
    }
    ASSERT_TRUE(printer.Write("|end", 4, &why));
    EXPECT_TRUE(printer.Close(&why)) << why.view();
    std::string got = read_file(c.command ? received : c.out);
    EXPECT_EQ(got.size(), document.size() + 10) << c.what;
    EXPECT_TRUE(printer_testing::same_bytes("codes|" + document + "|end", got))
        << c.what;
  }
  // A network printer.
  FilesToPrint files;
  Reason why;
  ASSERT_TRUE(files.Add(Path("document").c_str(), {}, &why));
  Device printer;
  ASSERT_TRUE(printer.OpenSocket(network.address(), &why)) << why.view();
  EXPECT_EQ(files.Send(0, printer, &why), FilesToPrint::Outcome::kSent);
  EXPECT_TRUE(printer.Close(&why)) << why.view();
  EXPECT_TRUE(printer_testing::same_bytes(document, network.received()));
}

TEST_F(FilesToPrintTest, WhatIsNoFileGoesThroughTheBuffer) {
  // A pipe on the standard input: no system copy from it.
  const std::string document = printer_testing::bytes_to_print(1 << 20);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::string output = Path("printer.prn");
  // A pipe holds far less than this 1 MiB: written by the test itself, it would block before Send
  // began to read.
  pid_t writer = fork();
  if (writer == 0) {
    close(ends[0]);
    std::size_t at = 0;
    while (at < document.size()) {
      ssize_t n = write(ends[1], document.data() + at, document.size() - at);
      if (n <= 0) _exit(1);
      at += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  // The reader sees the end of the document only when no write end is left open; with this one
  // open, Send would wait for ever.
  close(ends[1]);
  int saved = dup(STDIN_FILENO);
  dup2(ends[0], STDIN_FILENO);
  close(ends[0]);
  {
    FilesToPrint files;
    Reason why;
    ASSERT_TRUE(files.Add("-", {}, &why)) << why.view();
    EXPECT_EQ(files.shown_name(0), "standard input");
    Device printer;
    ASSERT_TRUE(
        printer.OpenPath(output.c_str(), PathMode::kCreateOrTruncate, &why));
    EXPECT_EQ(files.Send(0, printer, &why), FilesToPrint::Outcome::kSent);
    EXPECT_TRUE(printer.Close(&why));
  }
  // This also closes the pipe's last read end: had Send stopped early, the writer's next write
  // would fail and waitpid still return.
  dup2(saved, STDIN_FILENO);
  close(saved);
  int status = 0;
  waitpid(writer, &status, 0);
  EXPECT_TRUE(printer_testing::same_bytes(document, read_file(output)));
}

TEST_F(FilesToPrintTest, WhatCannotBePrintedIsRefusedBeforeThePrinterOpens) {
  std::string folder = Path("folder"), own = Path("own.prn");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  write_file(own, "the printer's");
  struct Case {
    std::string name;
    std::string reason;
  } cases[] = {
      {Path("missing"), "No such file or directory"},
      {folder, "Is a directory"},
      {own, "input file is the printer's output"},
  };
  BoundName bound;
  ASSERT_TRUE(BindOutputName(own.c_str(), bound, nullptr));
  FileIdentity printer = IdentityOfBound(bound);
  // An unknown identity matches nothing, so without this own.prn would be accepted below.
  ASSERT_TRUE(printer.known);
  for (const Case& c : cases) {
    FilesToPrint files;
    Reason why;
    EXPECT_FALSE(files.Add(c.name.c_str(), printer, &why)) << c.name;
    EXPECT_EQ(why.view(), c.reason) << c.name;
    // A refused file takes no entry: count_ moves only once every check has passed.
    EXPECT_EQ(files.size(), 0u);
  }
  // A device can be read and written at once.
  FilesToPrint devices;
  Reason why;
  ASSERT_TRUE(BindOutputName("nul", bound, nullptr));
  // Add exempts character devices from the comparison, so /dev/null is taken even when the printer
  // is the same device.
  EXPECT_TRUE(devices.Add("/dev/null", IdentityOfBound(bound), &why));
  // What is no file there is already has no identity.
  std::string missing = Path("missing.pcl");
  for (const char* name : {"socket://printer.example", missing.c_str()}) {
    ASSERT_TRUE(BindOutputName(name, bound, nullptr)) << name;
    EXPECT_FALSE(IdentityOfBound(bound).known) << name;
  }
  // The variable belongs to the whole process, so it is removed below, or later tests would find
  // it set.
  setenv("DEVICE_LPT2", "|lp", 1);
  EXPECT_FALSE(IdentityOfBound(BindDevice(*FindDevice("LPT2"))).known);
  unsetenv("DEVICE_LPT2");
}

}  // namespace
}  // namespace device_io
