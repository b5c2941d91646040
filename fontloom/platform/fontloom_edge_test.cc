// fontloom at the edge, where a fault looks like success unless something
// looks closer: a printer that talks back, how the run ends by a signal
// (a batch run with failures kept too), stops one after the other with
// keys typed meanwhile, interrupted reads of keys and of documents,
// variables set empty, standard streams that were closed.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "device_io/testing/planned_signals.h"
#include "fontloom/testing/fontloom_runs.h"
#include "fontloom/testing/test_text.h"
#include "testing/bytes.h"
#include "testing/fake_printer.h"
#include "testing/files.h"
#include "testing/program_run.h"
#include "testing/pty_session.h"
#include "testing/signal_masks.h"

namespace {

using namespace fontloom::test;
using printer_testing::exists;
using printer_testing::FakePrinter;
using printer_testing::PrinterBehaviour;
using printer_testing::PtySession;
using printer_testing::RunningProgram;
using printer_testing::same_settings;
using printer_testing::shell_wait_for;
using printer_testing::write_file;

const std::string kSelectionAB = "\x1b&l0O\x1b(8U\x1b(s0p10h12v1s-1b3T";
// For every run that writes a regular file: one that writes on and on
// stops soon.
const std::string kLimited = "ulimit -f 131072; exec '" FONTLOOM_BINARY "'";

// What a printer says back (a banner, status bytes) is no hang-up: every
// send is acknowledged and received.
TEST_F(FontloomBinaryTest, PrinterThatTalksBackTakesEverySend) {
  FakePrinter printer(PrinterBehaviour::kReadAll,
                      {.talks_back = "@PJL USTATUS DEVICE\r\nCODE=10001\r\n"});
  ASSERT_TRUE(printer.ready());
  RunningProgram run(fontloom_program({{"DEVICE_LPT1", printer.binding()}}),
                     {.input = "maa"});
  ASSERT_TRUE(printer.wait_for_bytes(kSelectionAA.size()));
  run.write_input("abqqq");
  Piped result = run.wait_for_end();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out.find("Error sending"), std::string::npos) << result.out;
  EXPECT_EQ(printer.received(), kSelectionAA + kSelectionAA + kSelectionAB);
}

// Its caller (a shell, a job) must see the signal itself, not an exit
// status that only looks like it.
TEST_F(FontloomBinaryTest, EndingSignalsEndTheRunByThemselvesNotByAnExit) {
  struct Case {
    const char* name;
    std::string typed;  // at the keyboard, or else
    int signal;         // sent with kill
    int expected;
  } cases[] = {
      {"Ctrl-C", "\x03", 0, SIGINT},
      {"SIGTERM", "", SIGTERM, SIGTERM},
      {"SIGUSR1", "", SIGUSR1, SIGUSR1},
      {"SIGSEGV", "", SIGSEGV, SIGSEGV},
  };
  for (const Case& c : cases) {
    PtySession session(fontloom_in_shell(kLimited, with_printer()));
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for(kTopPrompt)) << c.name;
    if (c.signal != 0)
      kill(session.job(), c.signal);
    else
      session.type(c.typed);
    EXPECT_EQ(session.wait_for_end(), 128 + c.expected) << c.name;
    EXPECT_EQ(session.end_signal(), c.expected) << c.name;
    EXPECT_TRUE(same_settings(session.settings(), session.before())) << c.name;
  }
}

// A run from the command line that a signal ends while it waits for its
// command still says the failure it had kept, then dies by the signal.
TEST_F(FontloomBinaryTest, BatchRunEndedByASignalSaysTheFailuresKept) {
  std::string command = "|exec >/dev/null 2>&1; cat >/dev/null; " +
                        shell_wait_for(temp_path("never"));
  std::string err = temp_path("err");
  Program program = fontloom_in_shell(
      "exec '" FONTLOOM_BINARY "' -s test-page -p - 2>'" + err + "'",
      {{"DEVICE_LPT1", command}});
  program.faults = "read:1:EIO";  // the document's first read
  program.fault_program = "fontloom";
  RunningProgram run(program, {.input = "document"});
  const std::string notice =
      "fontloom: PRN: " + command + ": waiting for the command to end\n";
  ASSERT_TRUE(eventually([&] { return read_file(err) == notice; }))
      << read_file(err);
  ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
  Piped result = run.wait_for_end();
  EXPECT_EQ(result.status, 128 + SIGTERM);
  EXPECT_EQ(result.signal, SIGTERM) << "it exited, not killed";
  EXPECT_EQ(read_file(err),
            notice + "fontloom: standard input: Input/output error\n");
}

// fontloom's signals where it waits, as its plan leaves them
// (fontloom/front_end.cc): every way out its own from the start, the
// screen's stop, continue and resize once the terminal is its screen, the
// notices' timer once a send to a file was timed; on the screen, with its
// keys on a pipe, and in a run from the command line.
TEST_F(FontloomBinaryTest, SignalsAreWhatItsPlanLeavesWhileItWaits) {
  using namespace device_io::test;
  const SignalSet kEveryWayOut =
      kEndingCaught | kRealTimeCaught | kFaultsCaught;
  {
    PtySession session(printer_testing::without_sanitizer_handlers(
        fontloom_program(with_printer())));
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for(kTopPrompt));
    EXPECT_EQ(printer_testing::signal_masks_of(session.job()),
              (SignalMasks{.caught = kEveryWayOut | kScreenCaught,
                           .ignored = kDevicesIgnored}))
        << "at the banner, on the screen";
    ASSERT_TRUE(session.type("t"));
    ASSERT_TRUE(session.wait_for(kAckOnTerminal));
    EXPECT_EQ(printer_testing::signal_masks_of(session.job()),
              (SignalMasks{
                  .caught = kEveryWayOut | kScreenCaught | kNoticeTimerCaught,
                  .ignored = kDevicesIgnored}))
        << "after a send, on the screen";
    ASSERT_TRUE(session.type("q"));
    EXPECT_EQ(session.wait_for_end(), 0);
  }
  const SignalMasks kAfterASend = {.caught = kEveryWayOut | kNoticeTimerCaught,
                                   .ignored = kDevicesIgnored};
  {
    unlink(printer_.c_str());  // the screen's test page
    RunningProgram run(printer_testing::without_sanitizer_handlers(
                           fontloom_program(with_printer())),
                       {.input = "t"});
    ASSERT_TRUE(eventually([&] { return read_file(printer_) == kTestText; }));
    EXPECT_EQ(printer_testing::signal_masks_of(run.pid()), kAfterASend)
        << "after a send, its keys on a pipe";
    ASSERT_TRUE(run.write_input("q"));
    EXPECT_EQ(run.wait_for_end().status, 0);
  }
  {
    std::string memo = temp_path("memo.pcl");
    RunningProgram run(
        printer_testing::without_sanitizer_handlers(
            fontloom_program({}, {"-o", memo, "-s", "a:a", "-p", "-"})),
        {.input = std::string()});
    ASSERT_TRUE(eventually([&] { return read_file(memo) == kSelectionAA; }));
    EXPECT_EQ(printer_testing::signal_masks_of(run.pid()), kAfterASend)
        << "from the command line, its setting sent";
    ASSERT_TRUE(run.write_input("document"));
    Piped result = run.wait_for_end();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_file(memo), kSelectionAA + "document");
  }
}

// Each stop restores the terminal, the second as the first; keys typed
// while it is stopped are kept for it; and once continued it draws its
// screen again by itself, though it was waiting in a read of the keys.
TEST_F(FontloomBinaryTest, EveryStopRestoresAndKeysTypedMeanwhileAreKept) {
  PtySession session(fontloom_in_shell(kLimited, with_printer()));
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.wait_for(kTopPrompt));
  for (int stop = 1; stop <= 3; ++stop) {
    session.type("\x1a");  // Ctrl-Z
    ASSERT_TRUE(session.wait_until_stopped()) << stop;
    EXPECT_TRUE(same_settings(session.settings(), session.before())) << stop;
    if (stop == 2) {
      session.type("t");
      ASSERT_TRUE(session.wait_for("t"));  // the terminal's own echo
    }
    kill(session.job(), SIGCONT);
    ASSERT_TRUE(session.wait_for(kCls)) << stop;
    ASSERT_TRUE(session.wait_for(kTopPrompt)) << stop;
    if (stop == 2) {
      ASSERT_TRUE(session.wait_for(kAckOnTerminal));
    }
    EXPECT_TRUE(eventually([&] { return is_raw(session.settings()); })) << stop;
  }
  ASSERT_TRUE(session.type("q"));
  EXPECT_EQ(session.wait_for_end(), 0);
  EXPECT_TRUE(same_settings(session.settings(), session.before()));
  EXPECT_EQ(read_file(printer_), kTestText);
}

// Reads that are interrupted, or find nothing yet, are tried again: of
// the keys, and of a document to print.
TEST_F(FontloomBinaryTest, ReadsInterruptedOrNotReadyYetLoseNothing) {
  std::vector<std::string> rules;
  for (const char* error : {"EINTR", "EAGAIN"})
    for (int nth = 1; nth <= 3; ++nth)
      rules.push_back("read:" + std::to_string(nth) + ":" + error);
  auto run_keys = [&](const std::string& faults) {
    Program program = fontloom_program(with_printer());
    program.faults = faults;
    return printer_testing::run_program(program, {.input = "maabqqq"});
  };
  Piped plain = run_keys("");
  ASSERT_EQ(plain.status, 0);
  std::string document = printer_testing::bytes_to_print(200 * 1024);
  std::string stored = temp_path("stored.pcl");
  for (const std::string& rule : rules) {
    write_file(printer_, "");
    Piped keys = run_keys(rule);
    EXPECT_EQ(keys.status, 0) << rule;
    EXPECT_EQ(keys.err, "") << rule;
    EXPECT_EQ(keys.out, plain.out) << rule;
    EXPECT_EQ(read_file(printer_), kSelectionAA + kSelectionAB) << rule;

    Program batch =
        fontloom_program({}, {"-o", stored, "-s", "reset", "-p", "-"});
    batch.faults = rule;
    Piped printed = printer_testing::run_program(batch, {.input = document});
    EXPECT_EQ(printed.status, 0) << rule;
    EXPECT_EQ(printed.err, "") << rule;
    EXPECT_TRUE(
        printer_testing::same_bytes("\x1b"
                                    "E" +
                                        document,
                                    read_file(stored)))
        << rule;
  }
}

// A variable set to nothing binds nothing: the device is as if it were
// unset, never a file of no name.
// A serial port (COM1) is closed once it has sent what it holds: its
// drain waited for as long as it takes, said after 2 seconds as any wait,
// and a drain that fails is a failure.
TEST_F(FontloomBinaryTest, ASerialPortsCloseWaitsUntilItHasSentItAll) {
  struct Case {
    std::string faults;
    int status;
    std::string said;  // after "fontloom: COM1: PORT"
  } cases[] = {
      {"", 0, ""},
      {"tcdrain:1:late=3000", 0,
       ": waiting for the printer to take the data\n"},
      {"tcdrain:1:EIO", 1, ": Input/output error\n"},
  };
  for (const Case& c : cases) {
    printer_testing::PtyPort port;
    ASSERT_TRUE(port.ready()) << "no pseudo-terminal";
    Piped run =
        run_piped("", {{"DEVICE_COM1", port.path()}},
                  {"-o", "com1", "-s", "reset"}, false, {.faults = c.faults});
    EXPECT_EQ(run.status, c.status) << c.faults;
    EXPECT_EQ(run.err,
              c.said.empty() ? "" : "fontloom: COM1: " + port.path() + c.said)
        << c.faults;
    EXPECT_EQ(port.received(),
              "\x1b"
              "E")
        << c.faults;
  }
}

TEST_F(FontloomBinaryTest, DeviceVariableSetEmptyIsAsIfUnset) {
  if (exists("/dev/lp0") || exists("/dev/lp1"))
    GTEST_SKIP() << "this machine has a parallel port";
  struct Case {
    std::string variable, output;
    int status;
    std::string err;
  } cases[] = {
      {"DEVICE_LPT1", "", 1,
       "fontloom: PRN: /dev/lp0: No such file or directory\n"
       "fontloom: no printer at /dev/lp0; bind one with DEVICE_LPT1=PATH, -o "
       "PATH or -o socket://HOST (see fontloom(1))\n"},
      {"DEVICE_LPT2", "lpt2", 1,
       "fontloom: LPT2: /dev/lp1: No such file or directory\n"},
      {"DEVICE_NUL", "nul", 0, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-s", "reset"};
    if (!c.output.empty()) args = {"-o", c.output, "-s", "reset"};
    Program program = fontloom_program({{c.variable, ""}}, args);
    ASSERT_TRUE(program.set.contains(c.variable));
    Piped result = printer_testing::run_program(program);
    EXPECT_EQ(result.status, c.status) << c.variable;
    EXPECT_EQ(result.err, c.err) << c.variable;
  }
}

// Standard streams closed by the caller stand open on /dev/null, and the
// print command inherits them: writing through them is no failure.
TEST_F(FontloomBinaryTest, StandardStreamsClosedAtTheStartCanBeWrittenThrough) {
  std::string received = temp_path("received");
  std::string command =
      "|cat > '" + received + "'; echo request id is lp-1; echo queued >&2";
  for (std::vector<int> closed : {std::vector<int>{1}, {2}, {1, 2}}) {
    std::string name;
    for (int fd : closed) name += std::to_string(fd);
    unlink(received.c_str());
    Piped run = printer_testing::run_program(
        fontloom_program({{"DEVICE_LPT1", command}}),
        {.input = "maaqqq", .closed = closed});
    EXPECT_EQ(run.status, 0) << name << ": " << run.err;
    EXPECT_EQ(read_file(received), kSelectionAA) << name;
  }
}

}  // namespace
