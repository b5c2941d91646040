// Runs the built velmark with its devices bound to temporary files, pipes,
// /dev/full, network printers and a pseudo-terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "project_version.h"
#include "testing/fake_printer.h"
#include "testing/files.h"
#include "testing/program_run.h"
#include "testing/pty_session.h"
#include "velmark/testing/expected_output.h"
#include "velmark/testing/velmark_runs.h"

namespace {

using namespace velmark::test;

using printer_testing::exists;
using printer_testing::FakePrinter;
using printer_testing::PrinterBehaviour;
using printer_testing::Program;
using printer_testing::PtyOptions;
using printer_testing::PtySession;
using printer_testing::PtyStart;
using printer_testing::read_file;
using printer_testing::RunOptions;
using Result = printer_testing::RunResult;
using velmark::Bytes;
using velmark::kEscpReset;
using velmark::kEscpTabs;
using velmark::kNativeStart;

// Both devices are bound to plain files here. The second run reuses the paths without removing
// them, so what it leaves proves that a run adds to a file rather than replacing it.
TEST_F(VelmarkBinaryTest, FilesReceiveTheBytesAndEachRunAppends) {
  std::string printer = Path("printer.prn"), console = Path("console.txt");
  // Run takes the words, then the console's binding, then the printer's. Nothing may reach the
  // captured stdout or stderr, since the confirmations belong to the console file.
  Result first = Run({"elite", "8lpi"}, console, printer);
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.out, "");
  EXPECT_EQ(first.err, "");
  // The literal is split before the 8 because a hex escape takes every hex digit that follows:
  // "\x1b8" would be read as one character, not as ESC and an 8.
  EXPECT_EQ(read_file(printer), kNativeStart +
                                    "\x1c\x1b"
                                    "8");
  EXPECT_EQ(read_file(console),
            "12 characters per inch set.\r\n8 lines per inch set.\r\n");

  // Upper case is accepted for a word. The unknown word sends nothing to the printer, so this run
  // adds just the start bytes and pica's 0x1e behind the first run's output.
  Result second = Run({"PICA", "nonsense"}, console, printer);
  EXPECT_EQ(second.status, 0);  // an invalid word is no failure
  EXPECT_EQ(read_file(printer), kNativeStart +
                                    "\x1c\x1b"
                                    "8" +
                                    kNativeStart + "\x1e");
  // The console file still begins with the first run's two lines and ends with the list of words,
  // so the new text is searched for in the middle instead of being compared whole.
  std::string shown = read_file(console);
  EXPECT_NE(shown.find("10 characters per inch set.\r\n\r\n'nonsense' is not "
                       "a valid function.\r\n\r\nThe following are"),
            std::string::npos);
}

TEST_F(VelmarkBinaryTest, AnUnknownWordsControlBytesAreShownEscaped) {
  // Echoed raw, this word would retitle the terminal; on the console and,
  // quiet, on the standard error it is shown escaped, the report around
  // it as ever.
  const std::string report =
      "\r\n'x\\x1b]0;pwned\\x07' is not a valid function.\r\n\r\n" +
      velmark::kValidWordList;
  std::string printer = Path("p"), console = Path("c");
  // The word holds byte 27 and, written as \a, byte 7. The report must show them as the visible
  // characters \x1b and \x07, while the rest of the word stays as it is.
  Result shown = Run({"x\x1b]0;pwned\a"}, console, printer);
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(read_file(console), report);
  // With -q the same report goes to standard error, byte for byte and without a "velmark: "
  // prefix, and the status is still 0.
  Result quiet = Run({"-q", "x\x1b]0;pwned\a"}, console, printer);
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, report);
}

TEST_F(VelmarkBinaryTest, ArgumentsAreJoinedByBlanksIntoTheCommandText) {
  std::string printer = Path("p"), console = Path("c");
  // One argument holding blanks is several words; 255 characters fit.
  std::string words = "pica   elite";
  // "pica   elite" is 12 characters, so 243 blanks bring the text to exactly 255. The blanks
  // between and after the words must not count as words of their own.
  words += std::string(255 - words.size(), ' ');
  Result fits = Run({words}, console, printer);
  EXPECT_EQ(fits.status, 0);
  EXPECT_EQ(read_file(printer), kNativeStart + "\x1e\x1c");

  // The empty second argument adds no characters itself, but joining it costs one blank: 255 + 1 +
  // 0 = 256, one more than fits.
  Result too_long = Run({words, ""}, console, printer);  // 256 characters
  EXPECT_EQ(too_long.status, 1);
  EXPECT_EQ(too_long.out,
            "? Error: Parameter retrieval failure\r\n"
            "  Error Code    0, Status     1\r\n"
            "PC =    5:    7, FP =    0, SP =   46\r\n");
  // The refused run still adds its start bytes, as the printer is opened and reset before the text
  // is fetched. None of its words is carried out, not even those within the first 255 characters.
  EXPECT_EQ(read_file(printer), kNativeStart + "\x1e\x1c" + kNativeStart);
}

TEST_F(VelmarkBinaryTest, FileBindingIsCreatedWithTheUsualMode) {
  std::string printer = Path("new.prn");
  // The child inherits this mask, and a file created with 0666 under 027 ends up as 0640. The mask
  // belongs to the whole test process, so it is put back right after the run, before other files
  // are created.
  mode_t old = umask(027);
  // A run without words is valid: it ends with status 0 and sends the start bytes alone.
  Result result = Run({}, Path("c"), printer);
  umask(old);
  EXPECT_EQ(result.status, 0);
  struct stat info {};
  ASSERT_EQ(stat(printer.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(read_file(printer), kNativeStart);
}

// The console is opened before the printer. The two halves tell them apart by the PC line, 2:2 for
// the printer and 1:1 for the console, and by what happened to the other device.
TEST_F(VelmarkBinaryTest, ChannelsThatCannotBeOpenedAreReported) {
  std::string missing = Path("no/such/folder/printer");
  Result printer = Run({"pica"}, Path("c"), missing);
  EXPECT_EQ(printer.status, 1);
  EXPECT_EQ(printer.out,
            "? Error: Device full error in file lpt1:\r\n"
            "  Error Code 1003\r\n"
            "PC =    2:    2, FP =    0, SP =    0\r\n");
  EXPECT_EQ(printer.err,
            "velmark: lpt1: " + missing + ": No such file or directory\n");
  // The console was already open when the printer failed, but no word had been handled, so pica is
  // not confirmed there.
  EXPECT_EQ(read_file(Path("c")), "");
  EXPECT_FALSE(exists(missing));

  Result console = Run({"pica"}, missing, Path("p"));
  EXPECT_EQ(console.status, 1);
  EXPECT_EQ(console.out,
            "? Error: Device full error in file con:\r\n"
            "  Error Code 1003\r\n"
            "PC =    1:    1, FP =    0, SP =    0\r\n");
  EXPECT_EQ(console.err,
            "velmark: con: " + missing + ": No such file or directory\n");
  EXPECT_FALSE(exists(Path("p")));  // the printer was never opened
}

TEST_F(VelmarkBinaryTest, PrinterThatRefusesTheUserIsReported) {
  std::string printer = Path("read-only.prn"), console = Path("c");
  {
    std::ofstream(printer) << "kept";
    // The empty file is created beforehand so that the chmod below has something to act on and the
    // run need not create it.
    std::ofstream(console) << "";
  }
  // Mode 0444 stops an ordinary user from writing, but not root, who may write whatever the mode
  // says.
  chmod(printer.c_str(), 0444);
  // Opened to everyone, the console cannot be what fails, so the error has to come from the
  // printer.
  chmod(console.c_str(), 0666);
  Result result = Run({"pica"}, console, printer, true);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "? Error: Device full error in file lpt1:\r\n"
            "  Error Code 1003\r\n"
            "PC =    2:    2, FP =    0, SP =    0\r\n");
  EXPECT_EQ(result.err, "velmark: lpt1: " + printer + ": Permission denied\n");
  // The old content shows that the refused open neither emptied the file nor added to it.
  EXPECT_EQ(read_file(printer), "kept");
  EXPECT_EQ(read_file(console), "");
}

// This is a single line of standard error ending in one newline. The tests below rely on that when
// they compare it as a suffix and when they count lines.
const std::string kHowToBind =
    "velmark: no printer at /dev/lp0; bind one with DEVICE_LPT1=PATH, -o "
    "PATH or -o socket://HOST (see velmark(1))\n";

TEST_F(VelmarkBinaryTest, UnboundPrinterIsTheFirstParallelPort) {
  // Where the port exists, the run would open a real device, and the failure expected below would
  // not come about.
  if (exists("/dev/lp0")) GTEST_SKIP() << "this machine has /dev/lp0";
  // An empty binding leaves the device unbound, so the printer falls back to its default,
  // /dev/lp0, as the error line shows.
  Result result = Run({"pica"}, Path("c"), "");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "? Error: Device full error in file lpt1:\r\n"
            "  Error Code 1003\r\n"
            "PC =    2:    2, FP =    0, SP =    0\r\n");
  // After the report, how to bind one.
  EXPECT_EQ(result.err, "velmark: lpt1: /dev/lp0: No such file or directory\n" +
                            kHowToBind);
  EXPECT_FALSE(exists("/dev/lp0"));  // a default is never created as a file
}

// The hint follows only when two things hold: the error says that no such device is there (ENXIO,
// ENODEV or ENOENT), and neither the variable nor -o chose the printer. Naming lpt1 itself with -o
// counts as choosing.
TEST_F(VelmarkBinaryTest, APrinterNotThereThatNothingBoundIsToldHowToBindOne) {
  // The printer's open made to fail (-q: the only open of the run).
  struct Case {
    std::vector<std::string> args;
    std::string lpt1;
    std::string error;
    // True when kHowToBind must follow the error line.
    bool told;
  } cases[] = {
      {{"-q", "pica"}, "", "ENXIO", true},
      {{"-q", "pica"}, "", "ENODEV", true},
      {{"-q", "pica"}, "", "ENOENT", true},
      // Another cause, or bound by its variable or by -o: the line before
      // the report says all there is.
      {{"-q", "pica"}, "", "EACCES", false},
      {{"-q", "pica"}, Path("printer"), "ENOENT", false},
      {{"-q", "-o", "lpt1", "pica"}, "", "ENOENT", false},
      {{"-q", "-o", "PRN:", "pica"}, "", "ENXIO", false},
  };
  for (const Case& c : cases) {
    Options faulty;
    // A rule reads call, count, error: "open:1+:ENOENT" makes the first open and every later one
    // fail with ENOENT. The result therefore does not depend on whether this machine has a
    // /dev/lp0.
    faulty.faults = "open:1+:" + c.error;
    Result result = Run(c.args, "", c.lpt1, faulty);
    std::string shown = printer_testing::shown_arguments(c.args) + c.error;
    EXPECT_EQ(result.status, 1) << shown;
    EXPECT_NE(result.out, "") << shown;  // the report
    EXPECT_TRUE(result.err.rfind("velmark: ", 0) == 0) << result.err;
    EXPECT_EQ(result.err.ends_with(kHowToBind), c.told) << result.err;
    // The error line is always there and the hint adds one more, so the count also rules out any
    // further message.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'),
              c.told ? 2 : 1)
        << result.err;
  }
}

// /dev/full opens normally and fails each write with ENOSPC. The failure is thus met only when the
// held bytes are written at the end, which gives code 1008 where a failed open gives 1003.
TEST_F(VelmarkBinaryTest, PrinterThatCannotTakeTheLastBlockIsReported) {
  Result result = Run({"pica"}, Path("c"), "/dev/full");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out,
            "? Error: Device full error in file lpt1:\r\n"
            "  Error Code 1008\r\n"
            "PC =    7:    B, FP =    1, SP =   47\r\n");
  EXPECT_EQ(result.err, "velmark: lpt1: /dev/full: No space left on device\n");
  // The word was confirmed before the failure, because its code was still waiting in the block
  // when the console line was written.
  EXPECT_EQ(read_file(Path("c")), "10 characters per inch set.\r\n");
}

TEST_F(VelmarkBinaryTest, DeviceThatFillsUpIsReportedWhereItFilled) {
  std::string zz_then_pica, normals, normal_confirmed;
  // Forty unknown words give enough report text to fill the console's block long before the last
  // word. The whole text is 40 × 3 + 4 = 124 characters, well within the limit of 255.
  for (int i = 0; i < 40; ++i) zz_then_pica += "zz ";
  zz_then_pica += "pica";
  // ESC/P's normal print is 7 bytes: after the reset's 2, the 73rd word
  // fills the printer's block, after 72 confirmed.
  for (int i = 0; i < 73; ++i) normals += i == 0 ? "n" : " n";
  // After 72 words the printer's block holds 2 + 72 × 7 = 506 bytes; the 73rd would make it 513.
  // That write fails before the 73rd word is confirmed, hence 72 lines and not 73.
  for (int i = 0; i < 72; ++i) normal_confirmed += "Normal print selected.\r\n";
  struct Case {
    std::vector<std::string> args;
    // Selects which device is bound to /dev/full; the other gets a plain file whose content is
    // checked afterwards.
    bool console_full;  // else the printer
    std::string report;
    std::string other;  // what the other device received
  } cases[] = {
      {{zz_then_pica},
       true,
       "? Error: Device full error in file con:\r\n"
       "  Error Code 1008\r\n"
       "PC =    6:    A, FP =    A, SP =   46\r\n",
       kNativeStart},  // pica is never reached
      {{"pica"},
       true,
       "? Error: Device full error in file con:\r\n"
       "  Error Code 1008\r\n"
       "PC =    7:    C, FP =    1, SP =   47\r\n",
       kNativeStart + "\x1e"},
      {{"-e", "escp", normals},
       false,
       "? Error: Device full error in file lpt1:\r\n"
       "  Error Code 1008\r\n"
       "PC =    6:    9, FP =   49, SP =  200\r\n",
       normal_confirmed},
  };
  for (const Case& c : cases) {
    std::string other = Path("other");
    // Runs append, so a file left by the case before would be mixed into this one's result.
    unlink(other.c_str());
    Result result = c.console_full ? Run(c.args, "/dev/full", other)
                                   : Run(c.args, other, "/dev/full");
    EXPECT_EQ(result.status, 1) << c.report;
    EXPECT_EQ(result.out, c.report);
    EXPECT_EQ(result.err, std::string("velmark: ") +
                              (c.console_full ? "con" : "lpt1") +
                              ": /dev/full: No space left on device\n");
    EXPECT_EQ(read_file(other), c.other) << c.report;
  }
}

// A binding that starts with | is a shell command fed with the printer's bytes. The file is read
// as soon as the run ends, so velmark must have waited for the command to finish writing it.
TEST_F(VelmarkBinaryTest, PipeBindingFeedsTheCommand) {
  std::string received = Path("received");
  Result result = Run({"elite"}, Path("c"), "|cat > '" + received + "'");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(read_file(received), kNativeStart + "\x1c");
}

TEST_F(VelmarkBinaryTest, PipeCommandThatFailsIsReported) {
  struct Case {
    std::string command;
    // Left empty where the wording depends on timing: a command that ends at once may be gone
    // before the write, which then fails itself, or may take the bytes and be found out by its
    // end.
    std::string reason;
  } cases[] = {
      {"|cat >/dev/null; exit 3", "command exited with status 3"},
      {"|kill -9 $$", ""},  // killed, or gone before the bytes: both fail
      {"|exit 5", ""},
  };
  for (const Case& c : cases) {
    Result result = Run({"pica"}, Path("c"), c.command);
    EXPECT_EQ(result.status, 1) << c.command;
    EXPECT_EQ(result.out,
              "? Error: Device full error in file lpt1:\r\n"
              "  Error Code 1008\r\n"
              "PC =    7:    B, FP =    1, SP =   47\r\n")
        << c.command;
    // The command is named exactly as it was bound, with its leading |. For the cases without a
    // fixed reason this prefix is all that can be compared.
    EXPECT_EQ(result.err.rfind("velmark: lpt1: " + c.command + ": ", 0), 0u)
        << result.err;
    if (!c.reason.empty()) {
      EXPECT_EQ(result.err,
                "velmark: lpt1: " + c.command + ": " + c.reason + "\n");
    }
  }
}

TEST_F(VelmarkBinaryTest, ConsoleIsTheTerminalEvenWhenStdoutIsRedirected) {
  std::string out_path = Path("stdout"), printer = Path("p");
  // The empty console binding leaves con: at its default, the session's terminal. Standard output
  // goes to a file, so text sent to the wrong one of the two shows up there.
  PtySession session(
      Velmark({"pica", "12cpi"}, "", printer),
      PtyOptions{.start = PtyStart::kAsSessionLeader, .stdout_path = out_path});
  ASSERT_TRUE(session.started());
  EXPECT_EQ(session.wait_for_end(), 0);
  const std::string& screen = session.screen();
  // The terminal adds its own CR before each LF.
  EXPECT_NE(screen.find("10 characters per inch set."), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("12 characters per inch set."), std::string::npos);
  // An empty file proves that the console's text did not go through standard output.
  EXPECT_EQ(read_file(out_path), "");
  EXPECT_EQ(read_file(printer), kNativeStart + "\x1e\x1c");
}

TEST_F(VelmarkBinaryTest, CommandThatTouchesTheTerminalNeverHangsTheRun) {
  // The command runs in a group of its own, outside the terminal's job: a
  // read of the terminal, or a write with tostop set, must not stop it.
  std::string received = Path("received"), console = Path("c");
  // Both uses of the terminal come before cat. If either stopped the shell, cat would not start,
  // the received file would stay without the job, and velmark would wait for a command that does
  // not end.
  std::string command =
      "|read x </dev/tty; echo request id; cat > '" + received + "'";
  PtySession session(
      Velmark({"pica"}, console, command),
      PtyOptions{.start = PtyStart::kAsSessionLeader,
                 .settings = [](termios& t) { t.c_lflag |= TOSTOP; }});
  ASSERT_TRUE(session.started());
  // A command stopped for good would hold the terminal past the deadline.
  EXPECT_EQ(session.wait_for_end(30), 0);
  EXPECT_EQ(read_file(received), kNativeStart + "\x1e");
  EXPECT_EQ(read_file(console), "10 characters per inch set.\r\n");
}

// An ignored SIGCHLD is kept across exec. While it is ignored, the system discards ended children
// and waitpid fails with ECHILD, so the command's exit status would be lost.
TEST_F(VelmarkBinaryTest, InheritedIgnoredChildSignalLosesNoCommand) {
  // Whoever started us may have SIGCHLD ignored; the command must still be
  // waited for and its end known.
  std::string received = Path("received");
  Options ignored;
  ignored.child_signal_ignored = true;
  Result ok = Run({"pica"}, Path("c"), "|cat > '" + received + "'", ignored);
  // A success alone could hide a lost status. This run must name the 3, which can only come from
  // having waited for the command.
  Result failing = Run({"pica"}, Path("c"), "|cat >/dev/null; exit 3", ignored);
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(ok.err, "");
  EXPECT_EQ(read_file(received), kNativeStart + "\x1e");
  EXPECT_EQ(failing.status, 1);
  EXPECT_EQ(failing.err,
            "velmark: lpt1: |cat >/dev/null; exit 3: command exited with "
            "status 3\n");
}

// open returns the lowest free descriptor, so with 1 or 2 closed a device could land on that
// number, and the report or the reason would then be written into the printer or console file.
TEST_F(VelmarkBinaryTest, ClosedStandardDescriptorsNeverBecomeADevice) {
  // Too long a text: a report on stdout and a line on stderr while both
  // devices are open, with each standard descriptor closed in turn.
  std::string words(256, 'x');
  const std::string report =
      "? Error: Parameter retrieval failure\r\n"
      "  Error Code    0, Status     1\r\n"
      "PC =    5:    7, FP =    0, SP =   46\r\n";
  const std::string reason =
      "velmark: the words are longer than 255 characters\n";
  // Each set is closed in the child before velmark starts. The first element spells out its type
  // so that the whole list is taken as a list of vectors.
  for (std::vector<int> closed :
       {std::vector<int>{0}, {1}, {2}, {0, 1}, {0, 1, 2}}) {
    std::string printer = Path("p"), console = Path("c");
    unlink(printer.c_str());
    unlink(console.c_str());
    Result result = Run({words}, console, printer, Options{false, closed});
    std::string name;
    for (int fd : closed) name += std::to_string(fd);
    EXPECT_EQ(result.status, 1) << name;
    // Exactly the start bytes: any report text here would mean that the printer had been given a
    // standard descriptor's number.
    EXPECT_EQ(read_file(printer), kNativeStart) << name;
    EXPECT_EQ(read_file(console), "") << name;
    // A stream that was closed has nothing to capture, so its text is expected only when its
    // descriptor was left open.
    bool out_open = std::find(closed.begin(), closed.end(), 1) == closed.end();
    bool err_open = std::find(closed.begin(), closed.end(), 2) == closed.end();
    EXPECT_EQ(result.out, out_open ? report : "") << name;
    EXPECT_EQ(result.err, err_open ? reason : "") << name;
  }
}

TEST_F(VelmarkBinaryTest, WithoutATerminalTheConsoleIsStandardOutput) {
  std::string printer = Path("p");
  // The last option runs velmark without a controlling terminal. The unbound console then has no
  // terminal to open and falls back to standard output, with the same CR LF line ends.
  Result result = Run({"elite", "8lpi"}, "", printer, Options{false, {}, true});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "12 characters per inch set.\r\n8 lines per inch set.\r\n");
  EXPECT_EQ(read_file(printer), kNativeStart +
                                    "\x1c\x1b"
                                    "8");
}

// Each binding fails at the open, with code 1003, and the reason must stay on one line whatever
// the binding holds.
TEST_F(VelmarkBinaryTest, BindingsThatCannotBeOpenedSayWhyOnOneLine) {
  std::string fifo = Path("fifo");
  // Opening a FIFO for writing normally blocks until a reader comes. Nobody reads this one, so the
  // open has to fail at once.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  // Over 5000 characters, with parts of 2500 each, exceeds the system's limits for a path and for
  // a single name, so the open fails with ENAMETOOLONG.
  std::string long_path =
      Path(std::string(2500, 'a') + "/" + std::string(2500, 'b'));
  struct Case {
    std::string binding;
    std::string err;  // the whole stderr, or its start and end
    // Empty when err is the entire text; otherwise the middle of the message is left unchecked,
    // because the long path is shortened there.
    std::string err_end;
  } cases[] = {
      {fifo, "velmark: lpt1: " + fifo + ": no reader on the FIFO\n", ""},
      {"|", "velmark: lpt1: |: empty command\n", ""},
      {"|   ", "velmark: lpt1: |   : empty command\n", ""},
      {Path("x\nvelmark: lpt1: forged/p"),
       "velmark: lpt1: " + Path("x\\nvelmark: lpt1: forged/p") +
           ": No such file or directory\n",
       ""},
      {long_path, "velmark: lpt1: " + folder_.path(),
       "b: File name too long\n"},
  };
  for (const Case& c : cases) {
    Result result = Run({"pica"}, Path("c"), c.binding);
    // A wait would be for ever, a reader that never comes: the harness's
    // deadline fails it.
    EXPECT_EQ(result.status, 1) << c.binding;
    EXPECT_EQ(result.out,
              "? Error: Device full error in file lpt1:\r\n"
              "  Error Code 1003\r\n"
              "PC =    2:    2, FP =    0, SP =    0\r\n")
        << c.binding;
    // The newline case is among those compared whole: its line break must appear as a backslash
    // and an n, or the binding could pass off its own text as a second velmark message.
    if (c.err_end.empty()) {
      EXPECT_EQ(result.err, c.err);
    } else {
      EXPECT_EQ(result.err.rfind(c.err, 0), 0u) << result.err;
      EXPECT_TRUE(result.err.ends_with(c.err_end)) << result.err;
      EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1);
      // The binding alone is over 5000 characters, so a message this short proves that it was cut,
      // while the prefix and suffix above show that both ends survived.
      EXPECT_LT(result.err.size(), 300u);
    }
  }
}

TEST_F(VelmarkBinaryTest, NetworkPrinterReceivesTheBytes) {
  // Declared outside the block because the address is used again after the printer behind it is
  // gone.
  std::string binding;
  {
    // Destroyed at the end of the block, which stops the listening and turns the same binding into
    // a refused connection for the second run.
    FakePrinter printer(PrinterBehaviour::kReadAll);
    ASSERT_TRUE(printer.ready());
    binding = printer.binding();
    Result result = Run({"elite", "8lpi"}, Path("c"), binding);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(printer.received(), kNativeStart +
                                      "\x1c\x1b"
                                      "8");
  }
  // Nothing listens there any more.
  Result refused = Run({"pica"}, Path("c"), binding);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "velmark: lpt1: " + binding + ": Connection refused\n");
}

// The command set is accepted in any case and in four spellings: -e NAME, -eNAME, --emulation=NAME
// and --emulation NAME. A set given as an option wins over the one from the environment.
TEST_F(VelmarkBinaryTest, OptionsBeforeTheFirstWordChooseTheCommandSet) {
  // DC2 ESC M, ESC 0; FS, ESC 8.
  const std::string escp_elite_8lpi =
      kEscpReset + Bytes({18, 27, 77, 27, 48}) + kEscpTabs;
  const std::string elite_8lpi = kNativeStart + Bytes({28, 27, 56});
  // The console text is the same for both command sets; only the printer's bytes differ.
  const std::string confirmed =
      "12 characters per inch set.\r\n8 lines per inch set.\r\n";
  struct Case {
    std::vector<std::string> args;
    std::string emulation;
    std::string printer;
  } cases[] = {
      {{"elite", "8lpi"}, "", elite_8lpi},
      {{"-e", "escp", "elite", "8lpi"}, "", escp_elite_8lpi},
      {{"-eEscP", "elite", "8lpi"}, "", escp_elite_8lpi},
      {{"--emulation=escp", "elite", "8lpi"}, "", escp_elite_8lpi},
      {{"--emulation", "ESCP", "elite", "8lpi"}, "", escp_elite_8lpi},
      {{"-e", "native", "elite", "8lpi"}, "", elite_8lpi},
      {{"--", "elite", "8lpi"}, "", elite_8lpi},
      {{"elite", "8lpi"}, "escp", escp_elite_8lpi},
      {{"-e", "native", "elite", "8lpi"}, "escp", elite_8lpi},
      {{"-e", "escp", "--", "elite", "8lpi"}, "native", escp_elite_8lpi},
  };
  // Numbered files give each case a fresh pair, so appended output of an earlier case cannot mix
  // in.
  int run = 0;
  for (const Case& c : cases) {
    std::string printer = Path("p" + std::to_string(run));
    std::string console = Path("c" + std::to_string(run++));
    // The fixture keeps this value between runs, so it is set for every case, the empty ones
    // included; otherwise "escp" would carry over.
    emulation_ = c.emulation;
    Result result = Run(c.args, console, printer);
    EXPECT_EQ(result.status, 0) << c.args[0];
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(read_file(printer), c.printer) << c.args[0] << " " << c.emulation;
    EXPECT_EQ(read_file(console), confirmed) << c.args[0];
  }
}

// Option parsing ends at the first word or at --. An empty argument already counts as the first
// word, so the -h after it is no longer a request for help.
TEST_F(VelmarkBinaryTest, AfterTheFirstWordOptionsAreWords) {
  struct Case {
    std::vector<std::string> args;
    // The word as the report shows it, in lower case: -V is reported as -v.
    std::string invalid;
  } cases[] = {
      {{"pica", "--help"}, "--help"},
      {{"pica", "-e", "escp"}, "-e"},
      {{"--", "-V"}, "-v"},
      {{"", "-h"}, "-h"},
  };
  for (const Case& c : cases) {
    std::string printer = Path("p"), console = Path("c");
    unlink(printer.c_str());
    unlink(console.c_str());
    Result result = Run(c.args, console, printer);
    EXPECT_EQ(result.status, 0) << c.invalid;
    EXPECT_EQ(result.out, "") << c.invalid;
    // Only the cases that start with pica print its code and confirm it before the unknown word is
    // reported.
    bool pica = c.args[0] == "pica";
    EXPECT_EQ(read_file(printer), kNativeStart + (pica ? "\x1e" : ""))
        << c.invalid;
    std::string shown = read_file(console);
    std::string expected =
        std::string(pica ? "10 characters per inch set.\r\n" : "") + "\r\n'" +
        c.invalid + "' is not a valid function.\r\n\r\nThe following are";
    // Only the start is compared, since the list of valid words follows.
    EXPECT_EQ(shown.rfind(expected, 0), 0u) << shown;
  }
}

// Help and version end the run with status 0 before any device is opened. Help is given even when
// the environment names an unknown command set, which would otherwise refuse the run.
TEST_F(VelmarkBinaryTest, HelpAndVersionOpenNoDevice) {
  const std::string version = "velmark " + std::string(kProjectVersion) + "\n";
  struct Case {
    std::vector<std::string> args;
    std::string emulation;
    std::string out;  // the whole output, or its start
  } cases[] = {
      {{"-h"}, "", kUsage + "\n"},
      {{"--help"}, "", kUsage + "\n"},
      {{"-h", "pica"}, "bogus", kUsage + "\n"},
      {{"-e", "escp", "--help"}, "", kUsage + "\n"},
      {{"-V"}, "", version},
      {{"--version"}, "", version},
  };
  for (const Case& c : cases) {
    Result result = RunOpeningNoDevice(c.args, c.emulation);
    EXPECT_EQ(result.status, 0) << c.args[0];
    EXPECT_EQ(result.err, "") << c.args[0];
    // The version is the entire output. Help goes on after the usage, so for it the start is
    // compared, and one line each from the command sets and the words stands for the rest.
    if (c.out == version) {
      EXPECT_EQ(result.out, version);
    } else {
      EXPECT_EQ(result.out.rfind(c.out, 0), 0u) << result.out;
      EXPECT_NE(result.out.find("\n  escp "), std::string::npos);
      EXPECT_NE(result.out.find("\n  clear "), std::string::npos);
    }
  }
}

// A refused command line ends with status 2, apart from the 1 of a device failure. The usage
// follows when an option is unknown or lacks its value, but not when the value itself is an
// unknown command set.
TEST_F(VelmarkBinaryTest, RefusedCommandLinesOpenNoDevice) {
  const std::string sets = " (native, escp)\n";
  struct Case {
    std::vector<std::string> args;
    std::string emulation;
    // The whole of standard error. A typed backslash is doubled in it, so the four characters \x1b
    // cannot be mistaken for an escaped control byte; the two-byte letter is cut after its first
    // byte, as options are read byte by byte.
    std::string err;
  } cases[] = {
      {{"-x", "pica"}, "", "velmark: unknown option '-x'\n" + kUsage},
      {{"--bogus"}, "", "velmark: unknown option '--bogus'\n" + kUsage},
      {{"-", "pica"}, "", "velmark: unknown option '-'\n" + kUsage},
      // Half a character, and a backslash, shown as what they are.
      {{"-\xc3\xa9"}, "", "velmark: unknown option '-\\xc3'\n" + kUsage},
      {{"-e", "\\x1b"}, "", "velmark: unknown command set '\\\\x1b'" + sets},
      {{"-e"}, "", "velmark: option '-e' needs a command set" + sets + kUsage},
      {{"-e", "x", "pica"}, "", "velmark: unknown command set 'x'" + sets},
      {{"--emulation=", "pica"}, "", "velmark: unknown command set ''" + sets},
      {{"pica"},
       "bogus",
       "velmark: VELMARK_EMULATION: unknown command set 'bogus'" + sets},
  };
  for (const Case& c : cases) {
    Result result = RunOpeningNoDevice(c.args, c.emulation);
    EXPECT_EQ(result.status, 2) << c.args[0];
    EXPECT_EQ(result.out, "") << c.args[0];
    EXPECT_EQ(result.err, c.err) << c.args[0];
  }
}

TEST_F(VelmarkBinaryTest, StrictRefusesEveryUnknownWordAndOpensNothing) {
  // Each unknown word on a line of its own, as typed; no usage, no report
  // on a console, no list of words; the file to print not even looked at.
  Result refused = RunOpeningNoDevice(
      {"--strict", "-p", Path("missing"), "ELITE", "compresed", "8lpy"}, "");
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "velmark: unknown word 'compresed'\n"
            "velmark: unknown word '8lpy'\n");

  std::string printer = Path("p"), console = Path("c");
  // The short form -S behaves the same, and the abbreviation 8l still counts as known: it prints
  // ESC 8 as 8lpi does.
  Result known = Run({"-S", "ELITE", "8l"}, console, printer);
  EXPECT_EQ(known.status, 0);
  EXPECT_EQ(known.err, "");
  EXPECT_EQ(read_file(printer), kNativeStart +
                                    "\x1c\x1b"
                                    "8");
}

TEST_F(VelmarkBinaryTest, InterruptedAndShortCallsChangeNothing) {
  // Each call of these kinds in turn interrupted (while there are that
  // many), or every write short: a command, and a network printer, receive
  // all the same, and the console shows all the same.
  struct Kind {
    // Chooses the binding, and with it the calls worth disturbing: a command is written to and
    // waited for, a network printer is connected to, polled and sent to.
    bool network;
    std::vector<std::string> calls;
    std::string short_call;
  } kinds[] = {
      {false, {"write", "close", "waitpid", "open", "read"}, "write"},
      {true, {"send", "poll", "connect", "close", "read", "write"}, "send"},
  };
  const std::string confirmed =
      "12 characters per inch set.\r\n8 lines per inch set.\r\n";
  const std::string printed = kNativeStart +
                              "\x1c\x1b"
                              "8";
  for (const Kind& kind : kinds) {
    // One rule makes every such call take less than it was given, so the remainder has to be sent
    // by further calls without loss or repetition.
    std::vector<std::string> rules = {kind.short_call + ":1+:short"};
    for (const std::string& call : kind.calls) {
      // Gives rules such as "write:3:EINTR", which fails only the third write. A run that makes
      // fewer calls than the rule's number simply passes undisturbed.
      for (int nth = 1; nth <= 4; ++nth)
        rules.push_back(call + ":" + std::to_string(nth) + ":EINTR");
    }
    for (const std::string& rule : rules) {
      std::string console = Path("c"), received = Path("received");
      // Both files are appended to, so leftovers from the previous rule would look like bytes sent
      // twice.
      unlink(console.c_str());
      unlink(received.c_str());
      FakePrinter printer(PrinterBehaviour::kReadAll);
      std::string binding =
          kind.network ? printer.binding() : "|cat > '" + received + "'";
      Options options;
      options.faults = rule;
      Result result = Run({"elite", "8lpi"}, console, binding, options);
      EXPECT_EQ(result.status, 0) << rule;
      EXPECT_EQ(result.err, "") << rule;
      EXPECT_EQ(read_file(console), confirmed) << rule;
      if (kind.network) {
        EXPECT_EQ(printer.received(), printed) << rule;
      } else {
        EXPECT_EQ(read_file(received), printed) << rule;
      }
    }
  }
}

TEST_F(VelmarkBinaryTest, CallsThatFailBeforeTheDeviceOpensAreReported) {
  // This printer really listens, so a failed connection can only come from the injected error.
  FakePrinter printer(PrinterBehaviour::kReadAll);
  std::string command = "|cat > '" + Path("received") + "'";
  struct Case {
    std::string faults;
    std::string binding;
    std::string reason;
  } cases[] = {
      {"fork:1+:EAGAIN", command, "Resource temporarily unavailable"},
      {"connect:1+:ENETUNREACH", printer.binding(), "Network is unreachable"},
      {"connect:1+:ETIMEDOUT", printer.binding(), "Connection timed out"},
  };
  for (const Case& c : cases) {
    std::string console = Path("c");
    unlink(console.c_str());
    Options options;
    options.faults = c.faults;
    Result result = Run({"pica"}, console, c.binding, options);
    EXPECT_EQ(result.status, 1) << c.faults;
    // A failed fork or connection is reported just like a file that cannot be opened: code 1003 at
    // the same place, with the cause on standard error only.
    EXPECT_EQ(result.out,
              "? Error: Device full error in file lpt1:\r\n"
              "  Error Code 1003\r\n"
              "PC =    2:    2, FP =    0, SP =    0\r\n")
        << c.faults;
    EXPECT_EQ(result.err,
              "velmark: lpt1: " + c.binding + ": " + c.reason + "\n");
    EXPECT_EQ(read_file(console), "") << c.faults;
  }
  // The command's shell would have created this file through its redirection even without
  // receiving a byte, so its absence shows that no shell was started.
  EXPECT_FALSE(exists(Path("received")));  // no command ever ran
}

}  // namespace
