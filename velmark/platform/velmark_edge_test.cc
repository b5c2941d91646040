// velmark at the edge, where a fault looks like success unless something
// looks closer: how soon a stall is said, the flags of what it opens, a
// printer that talks back, a print command that is a pipeline, how the
// run ends by a signal, standard streams that were closed, reads that are
// interrupted, a message field at the shortening length.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "device_io/testing/planned_signals.h"
#include "testing/bytes.h"
#include "testing/fake_printer.h"
#include "testing/files.h"
#include "testing/program_run.h"
#include "testing/pty_session.h"
#include "testing/signal_masks.h"
#include "velmark/testing/velmark_runs.h"

namespace {

using namespace velmark::test;
using printer_testing::eventually;
using printer_testing::FakePrinter;
using printer_testing::PrinterBehaviour;
using printer_testing::read_file;
using printer_testing::RunningProgram;
using printer_testing::shell_wait_for;
using printer_testing::write_file;
using velmark::kNativeStart;

const std::string kPicaStart = kNativeStart + "\x1e";
const std::string kStalled = ": waiting for the printer to take the data\n";
// For every run that writes a regular file: one that writes on and on
// stops soon.

// The flags of descriptor fd of process pid, from /proc; -1 when it has
// no such descriptor.
long descriptor_flags(pid_t pid, int fd) {
  std::string text = read_file("/proc/" + std::to_string(pid) + "/fdinfo/" +
                               std::to_string(fd));
  std::size_t at = text.find("flags:");
  if (at == std::string::npos) return -1;
  return std::strtol(text.c_str() + at + 6, nullptr, 8);
}

// The descriptor of process pid open on path, or -1.
int descriptor_on(pid_t pid, const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  for (const auto& entry :
       fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    if (fs::read_symlink(entry.path(), error) == path)
      return std::atoi(entry.path().filename().c_str());
  }
  return -1;
}

// The notice is promised after 2 seconds. A printer that keeps velmark
// waiting three times as long must have been said before it lets go: the
// write that comes back late (the driver's own wait, which poll cannot
// see), and a network printer busy with another job.
TEST_F(VelmarkBinaryTest, StallIsSaidBeforeAPrinterThreeTimesAsSlowLetsGo) {
  std::string printer = Path("p");
  Program slow = Velmark({"-q", "pica"}, "", printer);
  slow.faults = "write:1:late=6000";
  Result blocked = printer_testing::run_program(slow, {});
  EXPECT_EQ(blocked.status, 0);
  EXPECT_EQ(blocked.err, "velmark: lpt1: " + printer + kStalled);
  EXPECT_EQ(read_file(printer), kPicaStart);

  FakePrinter busy(PrinterBehaviour::kReadLate, {.hold_seconds = 6});
  ASSERT_TRUE(busy.ready());
  std::string document = Path("document");
  std::string bytes = printer_testing::bytes_to_print(8 << 20);
  write_file(document, bytes);
  Result polled = Run({"-q", "-p", document, "pica"}, "", busy.binding());
  EXPECT_EQ(polled.status, 0);
  EXPECT_EQ(polled.err, "velmark: lpt1: " + busy.binding() + kStalled);
  EXPECT_TRUE(printer_testing::same_bytes(kPicaStart + bytes, busy.received()));
}

// Success is said only once the port has sent what it holds: its close
// waits (tcdrain) for as long as it takes, saying so after 2 seconds as
// any stalled write; a port that fails the drain fails the run.
TEST_F(VelmarkBinaryTest, ASerialPortsCloseWaitsUntilItHasSentItAll) {
  struct Case {
    std::string faults;
    int status;
    std::string said;  // after "velmark: lpt1: PORT"
  } cases[] = {
      {"", 0, ""},
      {"tcdrain:1:late=3000", 0, kStalled},
      {"tcdrain:1:EIO", 1, ": Input/output error\n"},
  };
  for (const Case& c : cases) {
    printer_testing::PtyPort port;
    ASSERT_TRUE(port.ready()) << "no pseudo-terminal";
    Program program = Velmark({"-q", "pica"}, "", port.path());
    program.faults = c.faults;
    Result result = printer_testing::run_program(program, {});
    EXPECT_EQ(result.status, c.status) << c.faults;
    EXPECT_EQ(result.err,
              c.said.empty() ? "" : "velmark: lpt1: " + port.path() + c.said)
        << c.faults;
    EXPECT_EQ(result.out.empty(), c.status == 0) << result.out;
    EXPECT_EQ(port.received(), kPicaStart) << c.faults;
  }
}

// A printer port left without blocking says "try again" for as long as
// the printer is busy; a command's input so makes its reads fail.
TEST_F(VelmarkBinaryTest, PrinterPortAndCommandInputAreLeftBlocking) {
  // A character device that is no terminal, as a parallel port is; the
  // write held, so that the descriptor can be looked at meanwhile.
  Program program = Velmark({"-q", "pica"}, "", "/dev/zero");
  program.faults = "write:1:late=60000";
  RunningProgram run(program);
  int fd = -1;
  ASSERT_TRUE(eventually([&] {
    fd = descriptor_on(run.pid(), "/dev/zero");
    return fd >= 0;
  })) << "velmark never opened the port";
  long flags = descriptor_flags(run.pid(), fd);
  ASSERT_GE(flags, 0);
  EXPECT_EQ(flags & O_NONBLOCK, 0) << std::oct << flags;
  EXPECT_EQ(flags & O_ACCMODE, O_WRONLY) << std::oct << flags;

  std::string seen = Path("flags"), received = Path("received");
  Result fed = printer_testing::run_program(
      Velmark({"-q", "pica"}, "",
              "|grep '^flags' /proc/self/fdinfo/0 > '" + seen + "'; cat > '" +
                  received + "'"),
      {});
  EXPECT_EQ(fed.status, 0) << fed.err;
  EXPECT_EQ(read_file(received), kPicaStart);
  std::string line = read_file(seen);
  ASSERT_TRUE(line.starts_with("flags:")) << line;
  long input = std::strtol(line.c_str() + 6, nullptr, 8);
  EXPECT_EQ(input & O_NONBLOCK, 0) << line;
}

// What a printer says back (a banner at the connection, status bytes as it
// reads, a word at the end) is no hang-up: the job goes on and succeeds.
TEST_F(VelmarkBinaryTest, PrinterThatTalksBackTakesTheWholeJob) {
  FakePrinter printer(PrinterBehaviour::kReadAll,
                      {.talks_back = "@PJL INFO STATUS\r\nCODE=10001\r\n\f"});
  ASSERT_TRUE(printer.ready());
  std::string document = printer_testing::bytes_to_print(300 * 1024);
  RunningProgram run(Velmark({"-q", "-p", "-", "pica"}, "", printer.binding()),
                     {.input = std::string()});
  // The codes go out on their own first: the banner is there by the time
  // the document is sent.
  ASSERT_TRUE(printer.wait_for_bytes(kPicaStart.size()));
  ASSERT_TRUE(run.write_input(document.substr(0, 1000)));
  ASSERT_TRUE(printer.wait_for_bytes(kPicaStart.size() + 1000));
  ASSERT_TRUE(run.write_input(document.substr(1000)));
  Result result = run.wait_for_end();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(
      printer_testing::same_bytes(kPicaStart + document, printer.received()));
}

// "|gzip | lp": the command is a pipeline, and an ending signal is for
// all of it, not only for the shell that runs it, which would leave the
// rest to print what it was given. velmark itself then dies by the
// signal, as its caller must see: not an exit with 128 + N.
TEST_F(VelmarkBinaryTest, EndingSignalReachesEveryPartOfAPipelineCommand) {
  std::string document = Path("document"), err = Path("err"),
              heard = Path("heard");
  write_file(document, printer_testing::bytes_to_print(1 << 20));
  for (int signal_number : {SIGINT, SIGTERM}) {
    unlink(heard.c_str());
    unlink(err.c_str());
    std::string command = "|cat | { trap \": > '" + heard + "'; exit 3\" " +
                          std::to_string(signal_number) + "; " +
                          shell_wait_for(Path("never")) + "}";
    RunningProgram run(VelmarkInShell("exec '" VELMARK_BINARY "' -q -p '" +
                                          document + "' pica 2>'" + err + "'",
                                      command),
                       {});
    ASSERT_TRUE(eventually([&] {
      return read_file(err).find("waiting for the printer") !=
             std::string::npos;
    })) << read_file(err);
    ASSERT_EQ(kill(run.pid(), signal_number), 0);
    Result result = run.wait_for_end();
    EXPECT_EQ(result.status, 128 + signal_number);
    EXPECT_EQ(result.signal, signal_number) << "it exited, not killed";
    EXPECT_TRUE(eventually([&] { return exists(heard); }))
        << "the pipeline's last command never had signal " << signal_number;
  }
}

// velmark's signals where it waits for its document, the codes sent: as
// its plan leaves them (velmark/front_end.cc), the devices' from the
// start, the ending signals handled only once a command has started, the
// notices' timer only once a write was timed (a regular file's; a FIFO's
// and a pipe's are polled); and its command's as a shell's.
TEST_F(VelmarkBinaryTest, SignalsAreWhatItsPlanLeavesWhileItWaits) {
  using namespace device_io::test;
  std::string fifo = Path("fifo"), file = Path("printer"),
              received = Path("received"), pid = Path("pid");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  struct Case {
    std::string printer;  // its binding
    std::string codes;    // the file the codes reach, or the FIFO
    SignalMasks velmark;
    bool command;  // with its masks, those of a shell command
  } cases[] = {
      {fifo, fifo, {.ignored = kDevicesIgnored}, false},
      {file,
       file,
       {.caught = kNoticeTimerCaught, .ignored = kDevicesIgnored},
       false},
      {"|echo $$ > '" + pid + "'; exec cat > '" + received + "'",
       received,
       {.caught = kEndingCaught, .ignored = kDevicesIgnored},
       true},
  };
  for (const Case& c : cases) {
    unlink(pid.c_str());
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    RunningProgram run(printer_testing::without_sanitizer_handlers(
                           Velmark({"-q", "-p", "-", "pica"}, "", c.printer)),
                       {.input = std::string()});
    std::string codes;
    ASSERT_TRUE(eventually([&] {
      if (c.codes != fifo) return read_file(c.codes) == kPicaStart;
      char buffer[256];
      ssize_t got = read(reader, buffer, sizeof buffer);
      if (got > 0) codes.append(buffer, static_cast<std::size_t>(got));
      return codes == kPicaStart;
    })) << c.printer;
    EXPECT_EQ(printer_testing::signal_masks_of(run.pid()), c.velmark)
        << c.printer;
    if (c.command) {
      EXPECT_EQ(printer_testing::signal_masks_of(std::stoi(read_file(pid))),
                SignalMasks{.ignored = kShellCommandIgnored})
          << c.printer;
    }
    ASSERT_TRUE(run.write_input("document"));
    Result result = run.wait_for_end();
    close(reader);
    EXPECT_EQ(result.status, 0) << c.printer << ": " << result.err;
  }
}

// A standard stream closed by the caller stands open on /dev/null, and the
// print command inherits it: writing through it is no failure (lp says
// its request id there).
TEST_F(VelmarkBinaryTest, StandardStreamsClosedAtTheStartCanBeWrittenThrough) {
  std::string received = Path("received"), console = Path("c");
  std::string command =
      "|cat > '" + received + "'; echo request id is lp-1; echo queued >&2";
  for (std::vector<int> closed :
       {std::vector<int>{1}, {2}, {1, 2}, {0, 1, 2}}) {
    std::string name;
    for (int fd : closed) name += std::to_string(fd);
    unlink(received.c_str());
    unlink(console.c_str());
    Result result = printer_testing::run_program(
        Velmark({"pica"}, console, command), {.closed = closed});
    EXPECT_EQ(result.status, 0) << name << ": " << result.err;
    EXPECT_EQ(read_file(received), kPicaStart) << name;
    EXPECT_EQ(read_file(console), "10 characters per inch set.\r\n") << name;
  }
}

// Reads of a document that are interrupted, or find nothing yet on a
// descriptor that does not block, are tried again: the job is whole.
TEST_F(VelmarkBinaryTest, DocumentReadsInterruptedOrNotReadyYetLoseNothing) {
  std::string document = printer_testing::bytes_to_print(200 * 1024);
  std::vector<std::string> rules;
  for (const char* error : {"EINTR", "EAGAIN"})
    for (int nth = 1; nth <= 3; ++nth)
      rules.push_back("read:" + std::to_string(nth) + ":" + error);
  for (const std::string& rule : rules) {
    std::string printer = Path("p");
    unlink(printer.c_str());
    Program program = Velmark({"-q", "-p", "-", "pica"}, "", printer);
    program.faults = rule;
    Result result = printer_testing::run_program(program, {.input = document});
    EXPECT_EQ(result.status, 0) << rule;
    EXPECT_EQ(result.err, "") << rule;
    EXPECT_TRUE(
        printer_testing::same_bytes(kPicaStart + document, read_file(printer)))
        << rule;
  }
  // And really so: the shell left the pipe set not to block, and the
  // document comes in two pieces.
  std::string printer = Path("p");
  unlink(printer.c_str());
  RunningProgram run(Velmark({"-q", "-p", "-", "pica"}, "", printer),
                     {.input = "", .input_without_blocking = true});
  ASSERT_TRUE(eventually([&] { return read_file(printer) == kPicaStart; }));
  ASSERT_TRUE(printer_testing::wait_for_process_state(run.pid(), "S"));
  ASSERT_TRUE(run.write_input(document.substr(0, 5000)));
  ASSERT_TRUE(eventually(
      [&] { return read_file(printer).size() == kPicaStart.size() + 5000; }));
  ASSERT_TRUE(run.write_input(document.substr(5000)));
  Result result = run.wait_for_end();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(
      printer_testing::same_bytes(kPicaStart + document, read_file(printer)));
}

// An interrupted wait for the command is waited again: how the command
// ended is still what is said.
TEST_F(VelmarkBinaryTest, InterruptedWaitForTheCommandIsNoEndOfIt) {
  std::string command = "|cat > /dev/null; exit 3";
  for (std::string rule :
       {"waitpid:1:EINTR", "waitpid:1:EINTR,waitpid:2:EINTR"}) {
    Options options;
    options.faults = rule;
    Result result = Run({"-q", "pica"}, "", command, options);
    EXPECT_EQ(result.status, 1) << rule;
    EXPECT_EQ(result.err,
              "velmark: lpt1: " + command + ": command exited with status 3\n")
        << rule;
  }
}

// A field is shortened in the middle once it shows more than 200
// characters: one of exactly 200 is shown whole, one of 201 is not.
TEST_F(VelmarkBinaryTest, BindingOfTheShorteningLengthIsShownWhole) {
  std::string folder = folder_.path() + "/";
  ASSERT_LT(folder.size(), 150u) << folder;
  for (std::size_t size : {199u, 200u}) {
    std::string binding =
        folder + "missing/" + std::string(size - folder.size() - 8, 'n');
    ASSERT_EQ(binding.size(), size);
    Result whole = Run({"-q", "pica"}, "", binding);
    EXPECT_EQ(whole.status, 1);
    EXPECT_EQ(whole.err,
              "velmark: lpt1: " + binding + ": No such file or directory\n");
  }
  std::string longer =
      folder + "missing/" + std::string(201 - folder.size() - 8, 'n');
  Result cut = Run({"-q", "pica"}, "", longer);
  EXPECT_EQ(cut.status, 1);
  EXPECT_NE(cut.err.find("..."), std::string::npos) << cut.err;
  EXPECT_LT(
      cut.err.size(),
      std::string("velmark: lpt1: : No such file or directory\n").size() + 201)
      << cut.err;
}

}  // namespace
