// fontloom at the edge: destinations that stop taking bytes or hang up, a
// command that does not end at quit, a file size limit, keys that do not
// block or cannot be read, every signal that ends it, a terminal that will
// not go raw, keys typed ahead, and two runs writing one file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fontloom/testing/fontloom_runs.h"
#include "fontloom/testing/test_text.h"
#include "testing/bytes.h"
#include "testing/fake_printer.h"
#include "testing/files.h"
#include "testing/program_run.h"
#include "testing/pty_session.h"

namespace {

using namespace fontloom::test;
using printer_testing::FakePrinter;
using printer_testing::PrinterBehaviour;
using printer_testing::PtySession;
using printer_testing::RunningProgram;
using printer_testing::same_settings;
using printer_testing::write_file;

const std::string kError =
    kStatusRow + "Error sending to device/file\r\n" + kStatusRow;
const std::string kWaiting =
    kStatusRow + "Waiting for device/file to take the data";

// A FIFO that this test reads, filled up to the brim, so that the next
// write to it waits until the test reads.
class FullFifo {
 public:
  explicit FullFifo(const std::string& path) : path_(path) {
    EXPECT_EQ(mkfifo(path.c_str(), 0666), 0);
    reader_ = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    int filler = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    std::string block(4096, 'f');
    while (write(filler, block.data(), block.size()) > 0) filled_ += 4096;
    close(filler);
  }
  ~FullFifo() { close(reader_); }
  // Everything that came after the filling, once drained.
  std::string drained() {
    std::string text;
    char buffer[65536];
    ssize_t got;
    while ((got = read(reader_, buffer, sizeof buffer)) > 0)
      text.append(buffer, static_cast<std::size_t>(got));
    std::string after = text.size() > skipped_ ? text.substr(skipped_) : "";
    skipped_ = skipped_ > text.size() ? skipped_ - text.size() : 0;
    taken_ += after;
    return taken_;
  }
  void start_draining() { skipped_ = filled_; }

 private:
  std::string path_;
  int reader_ = -1;
  std::size_t filled_ = 0, skipped_ = 0;
  std::string taken_;
};

// Sends the test page from the banner, and sees the wait for a printer
// that takes nothing said on the status row.
::testing::AssertionResult test_page_waits(PtySession& session) {
  if (!session.started())
    return ::testing::AssertionFailure() << "fontloom did not start";
  if (auto banner = session.wait_for(kTopPrompt); !banner) return banner;
  if (!session.type("t"))
    return ::testing::AssertionFailure() << "the key was not taken";
  return session.wait_for(kWaiting);
}

TEST_F(FontloomBinaryTest, WaitForTheDestinationIsShownOnTheStatusRow) {
  std::string fifo = temp_path("fifo");
  FullFifo printer(fifo);
  PtySession session(fontloom_program({{"DEVICE_LPT1", fifo}}));
  ASSERT_TRUE(test_page_waits(session));
  printer.start_draining();
  ASSERT_TRUE(eventually([&] { return printer.drained() == kTestText; }));
  ASSERT_TRUE(session.wait_for(kAckOnTerminal));  // in the notice's place
  ASSERT_TRUE(session.type("q"));
  EXPECT_EQ(session.wait_for_end(), 0);
}

// A resize, or a continue after a stop, while the printer takes nothing:
// the screen is drawn again at once, with the notice after it, not when
// the printer lets the send go.
TEST_F(FontloomBinaryTest, ScreenIsDrawnAgainDuringTheWaitForTheDestination) {
  std::string fifo = temp_path("fifo");
  FullFifo printer(fifo);
  PtySession session(fontloom_program({{"DEVICE_LPT1", fifo}}));
  ASSERT_TRUE(test_page_waits(session));
  session.resize(30, 100);
  ASSERT_TRUE(session.wait_for(kTopPrompt));
  ASSERT_TRUE(session.wait_for(kWaiting));
  kill(session.job(), SIGCONT);
  ASSERT_TRUE(session.wait_for(kTopPrompt));
  ASSERT_TRUE(session.wait_for(kWaiting));
  printer.start_draining();
  ASSERT_TRUE(eventually([&] { return printer.drained() == kTestText; }));
  ASSERT_TRUE(session.wait_for(kAckOnTerminal));
  ASSERT_TRUE(session.type("q"));
  EXPECT_EQ(session.wait_for_end(), 0);
}

TEST_F(FontloomBinaryTest, RunWithoutTheScreenSaysTheWaitOnStandardError) {
  std::string fifo = temp_path("fifo"), err = temp_path("err");
  FullFifo printer(fifo);
  RunningProgram run(fontloom_in_shell(
      "exec '" FONTLOOM_BINARY "' -s test-page 2>'" + err + "'",
      {{"DEVICE_LPT1", fifo}}));
  const std::string notice =
      "fontloom: PRN: " + fifo + ": waiting for the printer to take the data\n";
  ASSERT_TRUE(eventually([&] { return read_file(err) == notice; }))
      << read_file(err);
  printer.start_draining();
  ASSERT_TRUE(eventually([&] { return printer.drained() == kTestText; }));
  EXPECT_EQ(run.wait_for_end().status, 0);
  EXPECT_EQ(read_file(err), notice);
}

TEST_F(FontloomBinaryTest, QuitRestoresTheTerminalBeforeWaitingForTheCommand) {
  std::string go = temp_path("go");
  std::string command =
      "|cat >/dev/null; " + printer_testing::shell_wait_for(go);
  PtySession session(fontloom_program({{"DEVICE_LPT1", command}}));
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.wait_for(kTopPrompt));
  ASSERT_TRUE(session.type("tq"));
  // Said where the user sees it, in the terminal's own settings: a line
  // of its own, not a staircase.
  ASSERT_TRUE(session.wait_for("fontloom: PRN: " + command +
                               ": waiting for the command to end\r\n"));
  EXPECT_TRUE(same_settings(session.settings(), session.before()));
  write_file(go, "");
  EXPECT_EQ(session.wait_for_end(), 0);
}

// A terminal that hangs up ends a wait that nothing else would end: for a
// printer that takes nothing, and for a command that does not end at quit.
TEST_F(FontloomBinaryTest, HangUpEndsAWaitForTheDestination) {
  std::string fifo = temp_path("fifo");
  FullFifo printer(fifo);
  PtySession filling(fontloom_program({{"DEVICE_LPT1", fifo}}));
  ASSERT_TRUE(test_page_waits(filling));
  filling.hang_up();
  EXPECT_EQ(filling.wait_for_end(), 128 + SIGHUP);

  std::string go = temp_path("go");
  std::string command =
      "|cat >/dev/null; " + printer_testing::shell_wait_for(go);
  PtySession quitting(fontloom_program({{"DEVICE_LPT1", command}}));
  ASSERT_TRUE(quitting.started());
  ASSERT_TRUE(quitting.wait_for(kTopPrompt));
  ASSERT_TRUE(quitting.type("tq"));
  ASSERT_TRUE(quitting.wait_for("waiting for the command to end\r\n"));
  quitting.hang_up();
  EXPECT_EQ(quitting.wait_for_end(), 128 + SIGHUP);
}

TEST_F(FontloomBinaryTest, PrinterThatHangsUpFailsTheSendsAndIsReportedOnce) {
  FakePrinter printer(PrinterBehaviour::kHangUp, {.hang_up_after = 26});
  ASSERT_TRUE(printer.ready());
  RunningProgram run(fontloom_program({{"DEVICE_LPT1", printer.binding()}}),
                     {.input = "maa"});
  ASSERT_TRUE(printer.wait_for_bytes(26));
  ASSERT_TRUE(printer.hang_up());
  run.write_input("abqqq");
  Piped result = run.wait_for_end();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "fontloom: PRN: " + printer.binding() +
                            ": the printer closed the connection\n");
  std::size_t first = result.out.find(kError);
  ASSERT_NE(first, std::string::npos) << result.out;
  EXPECT_NE(result.out.find(kError, first + 1), std::string::npos);
  EXPECT_EQ(printer.received(), kSelectionAA);
}

TEST_F(FontloomBinaryTest, FileSizeLimitIsAnErrorWithTheTerminalRestored) {
  PtySession session(fontloom_in_shell(
      "ulimit -f 1; exec '" FONTLOOM_BINARY "'", {{"DEVICE_LPT1", printer_}}));
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.wait_for(kTopPrompt));
  ASSERT_TRUE(session.type("t"));  // 391 bytes fit the limit of 512
  ASSERT_TRUE(session.wait_for(kAckOnTerminal));
  ASSERT_TRUE(session.type("t"));
  ASSERT_TRUE(session.wait_for(kError));
  ASSERT_TRUE(session.type("q"));
  EXPECT_EQ(session.wait_for_end(), 1);  // not 128 + SIGXFSZ
  EXPECT_TRUE(same_settings(session.settings(), session.before()));
  EXPECT_NE(session.screen().find("fontloom: PRN: " + printer_ +
                                  ": File too large\r\n"),
            std::string::npos);
  // Without the screen too.
  std::string big = temp_path("big"), stored = temp_path("stored.pcl");
  write_file(big, std::string(64 * 1024, 'b'));
  Piped batch = printer_testing::run_program(
      fontloom_in_shell("ulimit -f 8; exec '" FONTLOOM_BINARY "' -o '" +
                        stored + "' -s reset -p '" + big + "'"));
  EXPECT_EQ(batch.status, 1);
  EXPECT_EQ(batch.err, "fontloom: " + stored + ": File too large\n");
}

TEST_F(FontloomBinaryTest, KeysThatDoNotBlockAreWaitedFor) {
  // The shell left the keys' pipe set not to block: nothing there yet is
  // no end of input.
  RunningProgram run(fontloom_program(with_printer()),
                     {.input = "", .input_without_blocking = true});
  ASSERT_TRUE(printer_testing::wait_for_process_state(run.pid(), "S"));
  ASSERT_TRUE(run.write_input("m"));
  ASSERT_TRUE(run.write_input("aaqqq"));
  Piped result = run.wait_for_end();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(read_file(printer_), kSelectionAA);
}

TEST_F(FontloomBinaryTest, KeysThatCannotBeReadAreAnError) {
  std::string folder = temp_path("folder");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  Piped result = printer_testing::run_program(
      fontloom_in_shell("exec '" FONTLOOM_BINARY "' < '" + folder + "'",
                        {{"DEVICE_LPT1", printer_}}));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "fontloom: standard input: Is a directory\n");
}

TEST_F(FontloomBinaryTest, EveryEndingSignalRestoresTheTerminalAndSaysWhy) {
  const std::string why = "fontloom: PRN: /dev/full: No space left on device";
  struct Case {
    int signal;
    bool says_why;  // not after a fault of its own
  } cases[] = {
      {SIGUSR1, true}, {SIGUSR2, true}, {SIGALRM, true},      {SIGVTALRM, true},
      {SIGPROF, true}, {SIGXCPU, true}, {SIGPOLL, true},      {SIGPWR, true},
      {SIGSYS, true},  {SIGTERM, true}, {SIGRTMIN + 3, true}, {SIGSEGV, false},
      {SIGBUS, false}, {SIGILL, false}, {SIGFPE, false},      {SIGABRT, false},
  };
  for (const Case& c : cases) {
    PtySession session(fontloom_program({{"DEVICE_LPT1", "/dev/full"}}));
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for(kTopPrompt)) << c.signal;
    ASSERT_TRUE(session.type("t"));
    ASSERT_TRUE(session.wait_for(kError)) << c.signal;
    kill(session.job(), c.signal);
    EXPECT_EQ(session.wait_for_end(), 128 + c.signal) << c.signal;
    EXPECT_TRUE(same_settings(session.settings(), session.before()))
        << c.signal;
    EXPECT_EQ(session.screen().find(why) != std::string::npos, c.says_why)
        << c.signal;
  }
}

TEST_F(FontloomBinaryTest, SignalIgnoredAtTheStartStaysIgnored) {
  PtySession session(fontloom_in_shell(
      "trap '' USR1; exec '" FONTLOOM_BINARY "'", {{"DEVICE_LPT1", printer_}}));
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.wait_for(kTopPrompt));
  kill(session.job(), SIGUSR1);
  ASSERT_TRUE(session.type("t"));  // still there, and taking keys
  ASSERT_TRUE(session.wait_for(kAckOnTerminal));
  ASSERT_TRUE(session.type("q"));
  EXPECT_EQ(session.wait_for_end(), 0);
}

TEST_F(FontloomBinaryTest, TerminalThatWillNotGoRawIsSaidAndEndsTheRun) {
  struct Case {
    std::string faults;
    int status;
    std::string said;
  } cases[] = {
      {"tcsetattr:1:EIO", 1,
       "fontloom: standard input: cannot enter raw mode: Input/output "
       "error\r\n"},
      // A call that says it succeeded, and changed nothing.
      {"tcsetattr:1:skip", 1,
       "fontloom: standard input: cannot enter raw mode: Invalid "
       "argument\r\n"},
      {"tcsetattr:1:EINTR", 0, ""},
  };
  for (const Case& c : cases) {
    Program program = fontloom_program(with_printer());
    program.faults = c.faults;
    PtySession session(program);
    ASSERT_TRUE(session.started());
    if (c.status == 0) {
      ASSERT_TRUE(session.wait_for(kTopPrompt)) << c.faults;
      EXPECT_TRUE(is_raw(session.settings())) << c.faults;
      ASSERT_TRUE(session.type("q"));
    } else {
      ASSERT_TRUE(session.wait_for(c.said)) << c.faults;
    }
    EXPECT_EQ(session.wait_for_end(), c.status) << c.faults;
    EXPECT_TRUE(same_settings(session.settings(), session.before()))
        << c.faults;
    if (c.status != 0) {
      EXPECT_EQ(session.screen().find(kCls), std::string::npos) << c.faults;
    }
  }
  // A restore that fails is said, and is a failure.
  Program program = fontloom_program(with_printer());
  program.faults = "tcsetattr:2:EPERM";
  PtySession session(program);
  ASSERT_TRUE(session.wait_for(kTopPrompt));
  ASSERT_TRUE(session.type("q"));
  ASSERT_TRUE(session.wait_for(
      "fontloom: standard input: cannot restore the terminal's settings: "
      "Operation not permitted"));
  EXPECT_EQ(session.wait_for_end(), 1);
  session.restore();
}

TEST_F(FontloomBinaryTest, KeysTypedAheadAreKeptOnTheWayInAndOut) {
  // Typed before fontloom starts, while the terminal is as the shell left
  // it; and typed before it quits, for whatever runs after it.
  std::string go = temp_path("go"), left = temp_path("left");
  PtySession session(fontloom_in_shell(printer_testing::shell_wait_for(go) +
                                           "'" FONTLOOM_BINARY
                                           "'; stty raw -echo; "
                                           "dd bs=1 count=5 of='" +
                                           left + "' 2>/dev/null",
                                       {{"DEVICE_LPT1", printer_}}));
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.type("t"));
  ASSERT_TRUE(session.wait_for("t"));  // the terminal's own echo
  write_file(go, "");
  ASSERT_TRUE(session.wait_for(kAckOnTerminal));
  EXPECT_EQ(read_file(printer_), kTestText);
  ASSERT_TRUE(session.type("qleft\n"));
  EXPECT_EQ(session.wait_for_end(), 0);
  EXPECT_EQ(read_file(left), "left\n");
}

TEST_F(FontloomBinaryTest, LoneEscapeIsAnsweredWithoutAnotherKey) {
  PtySession session(fontloom_program(with_printer()));
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.wait_for(kTopPrompt));
  ASSERT_TRUE(session.type("\x1b"));
  ASSERT_TRUE(session.wait_for(kStatusRow + "Invalid selection, try again"));
  ASSERT_TRUE(session.type("q"));
  EXPECT_EQ(session.wait_for_end(), 0);
}

TEST_F(FontloomBinaryTest, ControlCharactersOfEveryKindAreShownEscaped) {
  std::string name = temp_path(
      "no\xc2\x9b"
      "2J\x85/x.pcl");
  Piped run = run_piped("mpv" + name + "\rqqq", with_printer());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "fontloom: " + temp_path("no\\xc2\\x9b2J\\x85/x.pcl") +
                         ": No such file or directory\n");
}

TEST_F(FontloomBinaryTest, TwoRunsWritingOneFileLeaveNoHole) {
  // One run switches to the file and sends; another empties it and sends;
  // the first sends again: after the other's bytes, not where it was.
  std::string file = temp_path("memo.pcl");
  RunningProgram first(fontloom_program(with_printer()),
                       {.input = "mpv" + file + "\rqaa"});
  ASSERT_TRUE(eventually([&] { return read_file(file) == kSelectionAA; }));
  Piped second = printer_testing::run_program(
      fontloom_program({}, {"-o", file, "-s", "reset"}));
  EXPECT_EQ(second.status, 0);
  ASSERT_TRUE(first.write_input("eqqq"));
  EXPECT_EQ(first.wait_for_end().status, 0);
  EXPECT_EQ(read_file(file),
            "\x1b"
            "E" +
                std::string("\x1b&l1O\x1b(8U\x1b(s0p10h12v0s0b3T"));
}

// Typed at V, a command is no destination: neither run nor made a file of
// that name, but a destination that cannot be opened, said at the end.
TEST_F(FontloomBinaryTest, CommandTypedAsTheDestinationIsRefusedAndSaid) {
  std::string folder = folder_.path();
  Program program = fontloom_in_shell(
      "cd '" + folder + "' && exec '" FONTLOOM_BINARY "'", with_printer());
  Piped run = printer_testing::run_program(
      program, {.input = std::string("mpv|cat\rqaaqqq")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("Error Opening Device/File defaulting to device "
                         "PRN\r\n"),
            std::string::npos);
  EXPECT_EQ(run.err,
            "fontloom: |cat: a command is bound to a device with its DEVICE_ "
            "variable\n");
  EXPECT_FALSE(printer_testing::exists(folder + "/|cat"));
  EXPECT_EQ(read_file(printer_), kSelectionAA);  // PRN again
}

// A network printer that does not answer (its backlog is full) is shown on
// the status row while V connects, until the connect gives up.
TEST_F(FontloomBinaryTest, PrinterThatDoesNotAnswerIsShownWhileItConnects) {
  FakePrinter printer(PrinterBehaviour::kNeverAccept);
  ASSERT_TRUE(printer.ready());
  Piped run = run_piped("mpv" + printer.binding() + "\rqaaqqq", with_printer());
  EXPECT_EQ(run.status, 1);
  std::size_t notice =
      run.out.find(kStatusRow + "Waiting for the printer to answer");
  EXPECT_NE(notice, std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Error Opening Device/File defaulting to device "
                         "PRN\r\n",
                         notice),
            std::string::npos);
  EXPECT_EQ(run.err,
            "fontloom: " + printer.binding() + ": Connection timed out\n");
  EXPECT_EQ(read_file(printer_), kSelectionAA);
}

// A file that others append to as well, bound to the printer or the
// standard output opened with >>: what they append while a long document
// goes out is kept, whole, and so is the document.
TEST_F(FontloomBinaryTest, FileOthersAppendToKeepsEveryRecord) {
  std::string spool = temp_path("spool"), document = temp_path("document");
  std::string bytes = printer_testing::bytes_to_print(1 << 20);
  write_file(document, bytes);
  const std::string record = "<a record of another run>";
  const std::string doc = "'" + document + "'";
  struct Case {
    const char* what;
    std::string script;
  } cases[] = {
      {"the printer bound to the file",
       "exec '" FONTLOOM_BINARY "' -o prn -p " + doc},
      {"the standard output opened with >>",
       "exec '" FONTLOOM_BINARY "' -o - -p " + doc + " >> '" + spool + "'"},
  };
  for (const Case& c : cases) {
    unlink(spool.c_str());
    Program large = fontloom_in_shell("ulimit -f 100000; " + c.script,
                                      {{"DEVICE_LPT1", spool}});
    // Held after each write, so that the other runs come in between.
    large.faults = "write:1+:late=100";
    large.fault_program = "fontloom";
    RunningProgram run(large);
    std::size_t others = 0;
    while (others < 1000 && printer_testing::process_state(run.pid()) != 'Z' &&
           printer_testing::process_state(run.pid()) != 'X') {
      Piped other = printer_testing::run_program(
          {.binary = "/bin/sh",
           .arguments = {"-c",
                         "printf '%s' '" + record + "' >> '" + spool + "'"}});
      ASSERT_EQ(other.status, 0) << other.err;
      ++others;
    }
    EXPECT_EQ(run.wait_for_end().status, 0) << c.what;
    std::string written = read_file(spool);
    EXPECT_EQ(written.size(), bytes.size() + record.size() * others)
        << c.what << ", after " << others << " other runs";
    std::size_t records = 0;
    std::string rest =
        printer_testing::without_records(written, record, records);
    EXPECT_EQ(records, others) << c.what;
    EXPECT_TRUE(printer_testing::same_bytes(bytes, rest)) << c.what;
    // And some came while the large run was writing: else nothing above
    // would have been tried.
    EXPECT_GT(printer_testing::records_between(written, record), 0u)
        << c.what << ", after " << others << " other runs";
  }
}

// A document that cannot be read at all is found out before the
// destination is opened: a file named by -o is not emptied.
TEST_F(FontloomBinaryTest, DocumentsThatCannotBeReadAtAllSendNothing) {
  std::string out = temp_path("out"), other = temp_path("other");
  write_file(out, "kept");
  struct Case {
    std::string script;
    std::string err;
  } cases[] = {
      {"exec '" FONTLOOM_BINARY "' -o '" + out + "' -s reset -p - 0>'" + other +
           "'",
       "fontloom: standard input: Bad file descriptor\n"},
      {"exec '" FONTLOOM_BINARY "' -o '" + out + "' -s reset -p /proc/self/mem",
       "fontloom: /proc/self/mem: Input/output error\n"},
  };
  for (const Case& c : cases) {
    Piped result = printer_testing::run_program(
        fontloom_in_shell("ulimit -f 1000; " + c.script));
    EXPECT_EQ(result.status, 1) << c.err;
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(read_file(out), "kept");
  }
}

}  // namespace
