// velmark at the edge: printers that stop taking bytes or hang up, commands
// that end unread or do not end, addresses that are none, a file size
// limit, signals and descriptors as a shell hands them over.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "testing/bytes.h"
#include "testing/fake_printer.h"
#include "testing/files.h"
#include "testing/program_run.h"
#include "velmark/testing/velmark_runs.h"

namespace {

using namespace velmark::test;
using printer_testing::eventually;
using printer_testing::FakePrinter;
using printer_testing::parse_process_stat;
using printer_testing::PrinterBehaviour;
using printer_testing::read_file;
using printer_testing::RunningProgram;
using printer_testing::shell_wait_for;
using printer_testing::write_file;
using velmark::kNativeStart;

const std::string kPicaStart = kNativeStart + "\x1e";

// Bytes that differ from one place to the next, so that a piece sent
// twice or left out shows.
TEST_F(VelmarkBinaryTest, PrinterThatStopsTakingIsWaitedForAndSaidOnce) {
  // A command that takes nothing until told: the document fills its pipe,
  // and velmark waits, saying so once, until the command reads.
  std::string go = Path("go"), received = Path("received"),
              document = Path("document"), err = Path("err");
  std::string bytes = printer_testing::bytes_to_print(1 << 20);
  write_file(document, bytes);
  std::string command = "|" + shell_wait_for(go) + "cat > '" + received + "'";
  Program shell = VelmarkInShell(
      "exec '" VELMARK_BINARY "' -q -p '" + document + "' pica 2>'" + err + "'",
      command);
  RunningProgram run(shell);
  const std::string notice = "velmark: lpt1: " + command +
                             ": waiting for the printer to take the data\n";
  ASSERT_TRUE(eventually([&] { return read_file(err) == notice; }))
      << read_file(err);
  write_file(go, "");
  Result result = run.wait_for_end();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file(err), notice);
  EXPECT_TRUE(
      printer_testing::same_bytes(kPicaStart + bytes, read_file(received)));
}

TEST_F(VelmarkBinaryTest, StallOnTheStandardOutputIsSaidByTheTimer) {
  // A pipe on the standard output is shared with the shell, so it is
  // written without poll; nobody reads it until the notice has come.
  std::string go = Path("go"), received = Path("received"),
              document = Path("document"), err = Path("err");
  std::string bytes = printer_testing::bytes_to_print(1 << 20);
  write_file(document, bytes);
  Program shell = VelmarkInShell(
      "'" VELMARK_BINARY "' -q -o - -p '" + document + "' pica 2>'" + err +
      "' | { " + shell_wait_for(go) + "cat > '" + received + "'; }");
  RunningProgram run(shell);
  const std::string notice =
      "velmark: standard output: waiting for the printer to take the data\n";
  ASSERT_TRUE(eventually([&] { return read_file(err) == notice; }))
      << read_file(err);
  write_file(go, "");
  Result result = run.wait_for_end();
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file(err), notice);  // once
  EXPECT_TRUE(
      printer_testing::same_bytes(kPicaStart + bytes, read_file(received)));
}

TEST_F(VelmarkBinaryTest, CommandKilledWhileTheSendWaitsEndsTheWait) {
  // The command takes nothing and is killed while velmark waits for it:
  // how it ended is the failure, not a wait for ever.
  std::string document = Path("document"), err = Path("err"),
              pid_file = Path("pid");
  write_file(document, printer_testing::bytes_to_print(1 << 20));
  std::string command = "|echo $$ > '" + pid_file + "'; exec sleep 600";
  RunningProgram run(VelmarkInShell(
      "exec '" VELMARK_BINARY "' -q -p '" + document + "' pica 2>'" + err + "'",
      command));
  const std::string notice = "velmark: lpt1: " + command +
                             ": waiting for the printer to take the data\n";
  ASSERT_TRUE(eventually([&] { return read_file(err) == notice; }))
      << read_file(err);
  int pid = std::atoi(read_file(pid_file).c_str());
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  Result result = run.wait_for_end();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(read_file(err), notice + "velmark: lpt1: " + command +
                                ": command killed by signal SIGTERM\n");
}

TEST_F(VelmarkBinaryTest, InterruptedSendTakesTheCommandWithIt) {
  // As in a pipeline: interrupted while the command is fed, velmark ends
  // by the signal and so does the command's whole group, which would
  // otherwise see the end of its input and print the job cut short.
  std::string document = Path("document"), err = Path("err"),
              heard = Path("heard");
  write_file(document, printer_testing::bytes_to_print(1 << 20));
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    unlink(heard.c_str());
    unlink(err.c_str());
    std::string command = "|trap \": > '" + heard + "'; exit 3\" " +
                          std::to_string(signal_number) + "; " +
                          shell_wait_for(Path("never"));
    RunningProgram run(VelmarkInShell("exec '" VELMARK_BINARY "' -q -p '" +
                                          document + "' pica 2>'" + err + "'",
                                      command));
    ASSERT_TRUE(eventually([&] {
      return read_file(err).find("waiting for the printer") !=
             std::string::npos;
    })) << read_file(err);
    ASSERT_EQ(kill(run.pid(), signal_number), 0);
    EXPECT_EQ(run.wait_for_end().status, 128 + signal_number);
    EXPECT_TRUE(eventually([&] { return exists(heard); })) << signal_number;
  }
}

TEST_F(VelmarkBinaryTest, CommandThatTakesLongToEndIsSaid) {
  std::string go = Path("go"), err = Path("err");
  std::string command = "|cat > /dev/null; " + shell_wait_for(go);
  Program shell = VelmarkInShell(
      "exec '" VELMARK_BINARY "' -q pica 2>'" + err + "'", command);
  RunningProgram run(shell);
  const std::string notice =
      "velmark: lpt1: " + command + ": waiting for the command to end\n";
  ASSERT_TRUE(eventually([&] { return read_file(err) == notice; }))
      << read_file(err);
  write_file(go, "");
  EXPECT_EQ(run.wait_for_end().status, 0);
  EXPECT_EQ(read_file(err), notice);  // once
}

TEST_F(VelmarkBinaryTest, NetworkPrinterThatNeverReadsIsWaitedForNotTimedOut) {
  std::string document = Path("document"), err = Path("err");
  write_file(document, printer_testing::bytes_to_print(8 << 20));
  FakePrinter printer(PrinterBehaviour::kNeverRead);
  ASSERT_TRUE(printer.ready());
  Program shell = VelmarkInShell(
      "exec '" VELMARK_BINARY "' -q -p '" + document + "' pica 2>'" + err + "'",
      printer.binding());
  RunningProgram run(shell);
  const std::string notice = "velmark: lpt1: " + printer.binding() +
                             ": waiting for the printer to take the data\n";
  // No time limit: it waits on until it is ended, well past the notice.
  ASSERT_TRUE(eventually([&] { return read_file(err) == notice; }))
      << read_file(err);
  EXPECT_FALSE(printer_testing::wait_for_process_state(run.pid(), "ZX", 10))
      << read_file(err);
  EXPECT_EQ(read_file(err), notice);
}

TEST_F(VelmarkBinaryTest, PrinterThatHangsUpFailsTheNextWriteAndIsSaidOnce) {
  FakePrinter printer(PrinterBehaviour::kHangUp, {.hang_up_after = 71});
  ASSERT_TRUE(printer.ready());
  // The codes go out first, on their own; the printer hangs up on them.
  std::string document = Path("document"), console = Path("c");
  write_file(document, printer_testing::bytes_to_print(100));
  RunningProgram run(Velmark({"-p", "-", "pica"}, console, printer.binding()),
                     {.input = std::string()});
  ASSERT_TRUE(printer.wait_for_bytes(71));
  ASSERT_TRUE(printer.hang_up());
  run.write_input(read_file(document));
  Result result = run.wait_for_end();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "velmark: lpt1: " + printer.binding() +
                            ": the printer closed the connection\n");
  EXPECT_EQ(result.out,
            "? Error: Device full error in file lpt1:\r\n"
            "  Error Code 1008\r\n"
            "PC =    8:    D, FP =    1, SP =   47\r\n");
}

TEST_F(VelmarkBinaryTest, AddressesThatAreNoneAreRefusedBeforeAnyConnection) {
  // A printer on PORT: PORT + 65536, which wraps round to it, must not
  // reach it.
  FakePrinter printer(PrinterBehaviour::kReadAll);
  ASSERT_TRUE(printer.ready());
  const std::string wrapped = std::to_string(std::stoi(printer.port()) + 65536);
  const std::string invalid = "invalid port, not a number from 1 to 65535";
  struct Case {
    std::string address;
    std::string reason;
  } cases[] = {
      {"127.0.0.1:" + wrapped, invalid},
      {"127.0.0.1:0", invalid},
      {"127.0.0.1:65536", invalid},
      {"127.0.0.1:+9100", invalid},
      {"127.0.0.1:", "empty port"},
      {"[::1", "unclosed bracket in the printer's address"},
      {std::string(300, 'h'), "host name too long"},
  };
  for (const Case& c : cases) {
    std::string binding = "socket://" + c.address;
    Result bound = Run({"pica"}, Path("c"), binding);
    EXPECT_EQ(bound.status, 1) << c.address;
    // A long binding is shown shortened in the middle.
    EXPECT_TRUE(bound.err.starts_with("velmark: lpt1: socket://")) << bound.err;
    EXPECT_TRUE(bound.err.ends_with(": " + c.reason + "\n")) << bound.err;
    if (binding.size() < 100) {
      EXPECT_EQ(bound.err,
                "velmark: lpt1: " + binding + ": " + c.reason + "\n");
    }
    Result named = Run({"-o", binding, "pica"}, Path("c"), Path("p"));
    EXPECT_EQ(named.status, 2) << c.address;
    EXPECT_TRUE(named.err.ends_with("': " + c.reason + "\n")) << named.err;
    EXPECT_FALSE(exists(Path("p")));
  }
  EXPECT_EQ(printer.received_so_far(), "");
}

TEST_F(VelmarkBinaryTest, CommandThatEndsWithoutReadingIsAFailure) {
  for (const char* command : {"|true", "|exit 0", "|echo gone >/dev/null"}) {
    Result result = Run({"pica"}, Path("c"), command);
    EXPECT_EQ(result.status, 1) << command;
    EXPECT_EQ(result.err, std::string("velmark: lpt1: ") + command +
                              ": command ended without taking 71 bytes\n");
  }
}

TEST_F(VelmarkBinaryTest, FileSizeLimitIsAReportedFailureNotTheEnd) {
  std::string document = Path("document"), printer = Path("printer");
  write_file(document, printer_testing::bytes_to_print(64 * 1024));
  Program shell =
      VelmarkInShell("ulimit -f 8; exec '" VELMARK_BINARY "' -q -o '" +
                     printer + "' -p '" + document + "' pica");
  Result result = printer_testing::run_program(shell);
  EXPECT_EQ(result.status, 1);  // not 128 + SIGXFSZ
  EXPECT_EQ(result.err, "velmark: " + printer + ": File too large\n");
  // Up to the limit, in the shell's blocks.
  EXPECT_GE(read_file(printer).size(), 4u * 1024);
  EXPECT_LE(read_file(printer).size(), 8u * 1024);
}

TEST_F(VelmarkBinaryTest, CommandGetsTheSignalsAShellWouldGiveIt) {
  // SIGPIPE (13) and SIGXFSZ (25) ignored by velmark; not by its command.
  std::string status = Path("status");
  Result result =
      Run({"pica"}, Path("c"),
          "|cat >/dev/null; grep SigIgn /proc/self/status > '" + status + "'");
  EXPECT_EQ(result.status, 0) << result.err;
  std::string line = read_file(status);
  ASSERT_TRUE(line.starts_with("SigIgn:")) << line;
  unsigned long long ignored = std::stoull(line.substr(7), nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (13 - 1)), 0u) << line;
  EXPECT_EQ(ignored & (1ull << (25 - 1)), 0u) << line;
}

TEST_F(VelmarkBinaryTest, ReaderThatGoesIsAFailureNotTheEnd) {
  // The printer a FIFO whose reader, this test, goes away after the codes:
  // the document's write breaks the pipe, which is reported.
  std::string fifo = Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  RunningProgram run(Velmark({"-q", "-p", "-", "pica"}, "", fifo),
                     {.input = std::string()});
  std::string codes;
  ASSERT_TRUE(eventually([&] {
    char buffer[256];
    ssize_t got = read(reader, buffer, sizeof buffer);
    if (got > 0) codes.append(buffer, static_cast<std::size_t>(got));
    return codes.size() >= 71;
  }));
  close(reader);
  run.write_input("document");
  Result result = run.wait_for_end();
  EXPECT_EQ(result.status, 1);  // not 128 + SIGPIPE
  EXPECT_EQ(result.err, "velmark: lpt1: " + fifo + ": Broken pipe\n");
  EXPECT_EQ(codes, kPicaStart);
}

TEST_F(VelmarkBinaryTest, TerminalOpenedIsNeverTakenAsTheControllingOne) {
  // In a session without a terminal, opening one without O_NOCTTY makes
  // it the session's, and the command started next would have it too.
  // (Newer kernels no longer give a write-only open the
  // terminal; the files to print, opened to be read, are the case there.)
  int master = -1, slave = -1;
  char name[64];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  close(slave);
  std::string taken = printer_testing::in_child_process([&name] {
    if (setsid() < 0) return std::string("no session");
    int fd = open(name, O_WRONLY);
    if (fd < 0) return std::string("not opened");
    close(fd);
    long terminal = parse_process_stat(read_file("/proc/self/stat")).terminal;
    return std::string(terminal != 0 ? "taken" : "not taken");
  });
  if (taken == "not taken") {
    close(master);
    GTEST_SKIP() << "this kernel gives no write-only open the terminal";
  }
  ASSERT_EQ(taken, "taken");
  std::string stat = Path("stat");
  Options options;
  options.no_terminal = true;
  Result result =
      Run({"pica"}, name,
          "|cat >/dev/null; cat /proc/self/stat > '" + stat + "'", options);
  close(master);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(parse_process_stat(read_file(stat)).terminal, 0);
}

TEST_F(VelmarkBinaryTest, TerminalReadAsAFileIsNeverTakenAsTheControllingOne) {
  // A file to print is opened for reading, and a terminal opened so by a
  // session without one becomes its controlling terminal unless O_NOCTTY
  // says otherwise: the command started next would have it too.
  int master = -1, slave = -1;
  char name[64];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  // A line, then the end of the input, waiting to be read.
  const std::string typed = "document\n\x04";
  ASSERT_EQ(write(master, typed.data(), typed.size()),
            static_cast<ssize_t>(typed.size()));
  std::string stat = Path("stat"), received = Path("received");
  Options options;
  options.no_terminal = true;
  Result result =
      Run({"-q", "-p", name, "pica"}, Path("c"),
          "|cat > '" + received + "'; cat /proc/self/stat > '" + stat + "'",
          options);
  close(slave);
  close(master);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(read_file(received), kPicaStart + "document\n");
  EXPECT_EQ(parse_process_stat(read_file(stat)).terminal, 0);
}

TEST_F(VelmarkBinaryTest, CommandIsInAGroupOfItsOwnBeforeItRuns) {
  // velmark slow to come back from fork: the command must have put itself
  // in its own group by then.
  std::string stat = Path("stat");
  Options options;
  options.faults = "fork:1:late=500";
  Result result =
      Run({"pica"}, Path("c"),
          "|cat /proc/self/stat > '" + stat + "'; cat >/dev/null", options);
  EXPECT_EQ(result.status, 0) << result.err;
  std::string text = read_file(stat);
  printer_testing::ProcessStat cat = parse_process_stat(text);
  // cat's group is the shell's, whose process is velmark's child.
  EXPECT_NE(cat.group, 0) << text;
  EXPECT_EQ(cat.group, cat.parent) << text;
}

TEST_F(VelmarkBinaryTest, CloseThatFailsIsReported) {
  Options options;
  // velmark's own closes: the standard descriptors it checks first are not
  // closed, so the first is the console's, the second the printer's.
  options.faults = "close:1+:EIO";
  Result result = Run({"pica"}, Path("c"), Path("p"), options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "velmark: lpt1: " + Path("p") + ": Input/output error\n");
  EXPECT_EQ(read_file(Path("p")), kPicaStart);
}

TEST_F(VelmarkBinaryTest, RefusedLastBlockIsReportedThoughTheCloseFailsToo) {
  // The printer's bytes go out in one block as it is closed: the block's
  // refusal is what is said, not the close's failure after it.
  Options options;
  options.faults = "close:1+:EIO";
  Result result = Run({"pica"}, Path("c"), "/dev/full", options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "velmark: lpt1: /dev/full: No space left on device\n");
}

TEST_F(VelmarkBinaryTest, ControlCharactersOfEveryKindAreShownEscaped) {
  std::string binding = Path(
      "a\xc2\x9b"
      "2J\x9b\x85"
      "b/c");
  Result result = Run({"pica"}, Path("c"), binding);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "velmark: lpt1: " + Path("a\\xc2\\x9b2J\\x9b\\x85b/c") +
                            ": No such file or directory\n");
  Result refused = Run({"-e", "\x1b[2J\xc2\x85"}, Path("c"), Path("p"));
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(
      refused.err,
      "velmark: unknown command set '\\x1b[2J\\xc2\\x85' (native, escp)\n");
}

TEST_F(VelmarkBinaryTest, EmptyBindingIsAsIfUnset) {
  if (exists("/dev/lp0")) GTEST_SKIP() << "this machine has /dev/lp0";
  Program program = Velmark({"pica"}, Path("c"), "");
  program.set["DEVICE_LPT1"] = "";
  Result result = printer_testing::run_program(program);
  EXPECT_EQ(result.status, 1);
  // Nothing bound it, and the first run is told how to.
  EXPECT_EQ(result.err,
            "velmark: lpt1: /dev/lp0: No such file or directory\n"
            "velmark: no printer at /dev/lp0; bind one with DEVICE_LPT1=PATH, "
            "-o PATH or -o socket://HOST (see velmark(1))\n");
  // And an empty console is the terminal, or standard output without one.
  Program console = Velmark({"pica"}, "", Path("p"));
  console.set["DEVICE_CON"] = "";
  Result shown = printer_testing::run_program(console, {.own_session = true});
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out, "10 characters per inch set.\r\n");
}

// A file that others append to as well (a spool file bound to the
// printer, a log on the standard output opened with >>): each write of a
// run goes to the file's end, so that what others append while a long
// document goes out is never written over.
TEST_F(VelmarkBinaryTest, FileOthersAppendToKeepsEveryRecord) {
  std::string spool = Path("spool"), document = Path("document");
  std::string bytes = printer_testing::bytes_to_print(1 << 20);
  write_file(document, bytes);
  const std::string kEliteStart = kNativeStart + "\x1c";
  const std::string doc = "'" + document + "'";
  struct Case {
    const char* what;
    std::string script;
  } cases[] = {
      {"the printer bound to the file",
       "exec '" VELMARK_BINARY "' -q -p " + doc + " elite"},
      {"the standard output opened with >>",
       "exec '" VELMARK_BINARY "' -q -o - -p " + doc + " elite >> '" + spool +
           "'"},
  };
  for (const Case& c : cases) {
    unlink(spool.c_str());
    Program large = VelmarkInShell("ulimit -f 100000; " + c.script, spool);
    // Held after each write, so that the small runs come in between.
    large.faults = "write:1+:late=100";
    large.fault_program = "velmark";
    RunningProgram run(large);
    std::size_t small_runs = 0;
    while (small_runs < 1000 &&
           printer_testing::process_state(run.pid()) != 'Z' &&
           printer_testing::process_state(run.pid()) != 'X') {
      Result small = Run({"-q", "pica"}, "", spool);
      ASSERT_EQ(small.status, 0) << c.what << ": " << small.err;
      ++small_runs;
    }
    Result result = run.wait_for_end();
    EXPECT_EQ(result.status, 0) << c.what << ": " << result.err;
    std::string written = read_file(spool);
    EXPECT_EQ(written.size(), kEliteStart.size() + bytes.size() +
                                  kPicaStart.size() * small_runs)
        << c.what << ", after " << small_runs << " small runs";
    // Every small run's record is whole where it was appended: taken out,
    // the large run's job is left, intact.
    std::size_t records = 0;
    std::string rest =
        printer_testing::without_records(written, kPicaStart, records);
    EXPECT_EQ(records, small_runs) << c.what;
    EXPECT_TRUE(printer_testing::same_bytes(kEliteStart + bytes, rest))
        << c.what;
    // And some came while the large run was writing: else nothing above
    // would have been tried.
    EXPECT_GT(printer_testing::records_between(written, kPicaStart), 0u)
        << c.what << ", after " << small_runs << " small runs";
  }
}

// The job fits in the buffers, so that every write is done at once, and
// the printer then takes nothing: the run waits, saying so, until the
// printer has acknowledged every byte, however long that takes; a reset
// in that wait is a failure.
TEST_F(VelmarkBinaryTest, NetworkPrinterThatStopsReadingIsWaitedForAtTheClose) {
  std::string document = Path("document"), err = Path("err");
  std::string bytes = printer_testing::bytes_to_print(200 * 1000);
  write_file(document, bytes);
  for (bool resets : {false, true}) {
    unlink(err.c_str());
    FakePrinter printer(PrinterBehaviour::kNeverRead);
    ASSERT_TRUE(printer.ready());
    RunningProgram run(VelmarkInShell("exec '" VELMARK_BINARY "' -q -p '" +
                                          document + "' pica 2>'" + err + "'",
                                      printer.binding()));
    const std::string notice = "velmark: lpt1: " + printer.binding() +
                               ": waiting for the printer to take the data\n";
    ASSERT_TRUE(eventually([&] { return read_file(err) == notice; }))
        << read_file(err);
    EXPECT_NE(printer_testing::process_state(run.pid()), 'Z');
    EXPECT_NE(printer_testing::process_state(run.pid()), 'X');
    if (resets) {
      ASSERT_TRUE(printer.reset());
      Result result = run.wait_for_end();
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(read_file(err), notice + "velmark: lpt1: " + printer.binding() +
                                    ": Connection reset by peer\n");
    } else {
      printer.start_reading();
      Result result = run.wait_for_end();
      EXPECT_EQ(result.status, 0) << read_file(err);
      EXPECT_EQ(read_file(err), notice);
      EXPECT_TRUE(
          printer_testing::same_bytes(kPicaStart + bytes, printer.received()));
    }
  }
}

// A document that cannot be read at all is found out before the printer
// is opened: nothing is sent, and a file named by -o is not emptied.
TEST_F(VelmarkBinaryTest, DocumentsThatCannotBeReadAtAllSendNothing) {
  std::string out = Path("out"), console = Path("c"), other = Path("other");
  write_file(out, "kept");
  struct Case {
    std::string script;
    std::string err;
  } cases[] = {
      {"exec '" VELMARK_BINARY "' -q -o '" + out + "' -p - pica 0>'" + other +
           "'",
       "velmark: standard input: Bad file descriptor\n"},
      {"exec '" VELMARK_BINARY "' -q -o '" + out + "' -p /proc/self/mem pica",
       "velmark: /proc/self/mem: Input/output error\n"},
  };
  for (const Case& c : cases) {
    Program shell = VelmarkInShell("ulimit -f 1000; " + c.script, "");
    shell.set["DEVICE_CON"] = console;
    Result result = printer_testing::run_program(shell);
    EXPECT_EQ(result.status, 1) << c.err;
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(read_file(out), "kept");
    EXPECT_FALSE(exists(console));
  }
  // An empty document is none of these: the codes alone go out.
  std::string empty = Path("empty");
  write_file(empty, "");
  Result result = Run({"-o", out, "-p", empty, "pica"}, console, "");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(read_file(out), kPicaStart);
}

// A printer that does not answer the connection (its backlog is full) is
// said to keep the run waiting, before the connect gives up.
TEST_F(VelmarkBinaryTest, PrinterThatDoesNotAnswerIsSaidBeforeTheTimeOut) {
  FakePrinter printer(PrinterBehaviour::kNeverAccept);
  ASSERT_TRUE(printer.ready());
  std::string err = Path("err");
  RunningProgram run(VelmarkInShell(
      "exec '" VELMARK_BINARY "' -q pica 2>'" + err + "'", printer.binding()));
  const std::string notice = "velmark: lpt1: " + printer.binding() +
                             ": waiting for the printer to answer\n";
  ASSERT_TRUE(eventually([&] { return read_file(err) == notice; }))
      << read_file(err);
  Result result = run.wait_for_end();
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(read_file(err), notice + "velmark: lpt1: " + printer.binding() +
                                ": Connection timed out\n");
}

// The system's copy of a large document to a file on a slow disk goes in
// pieces, each well within the time after which a wait is said: a copy
// that goes on is not said to be waiting.
TEST_F(VelmarkBinaryTest, CopyThatGoesOnIsNotSaidToWait) {
  std::string document = Path("document"), out = Path("out"), err = Path("err");
  std::string bytes = printer_testing::bytes_to_print(12 << 20);
  write_file(document, bytes);
  // 250 ms for each MiB: the whole document in one call would take 3 s.
  Program shell = VelmarkInShell(
      "ulimit -f 100000; exec '" VELMARK_BINARY "' -q -o - -p '" + document +
      "' pica > '" + out + "' 2>'" + err + "'");
  shell.faults = "copy:1+:slow=250";
  shell.fault_program = "velmark";
  Result result = printer_testing::run_program(shell);
  EXPECT_EQ(result.status, 0) << read_file(err);
  EXPECT_EQ(read_file(err), "");
  EXPECT_TRUE(printer_testing::same_bytes(kPicaStart + bytes, read_file(out)));
}

}  // namespace
