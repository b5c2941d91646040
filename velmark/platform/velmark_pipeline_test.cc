// velmark in pipelines and one-job prints: -o, -p and -q on the real
// binary, with no terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testing/fake_printer.h"
#include "testing/files.h"
#include "testing/program_run.h"
#include "velmark/testing/velmark_runs.h"

namespace {

using namespace velmark::test;
using printer_testing::FakePrinter;
using printer_testing::PrinterBehaviour;
using printer_testing::read_file;
using printer_testing::RunningProgram;
using printer_testing::write_file;
using velmark::Bytes;
using velmark::InvalidWord;
using velmark::kEscpReset;
using velmark::kEscpTabs;
using velmark::kNativeStart;
using velmark::kValidWordList;

const std::string kElite8lpi = kNativeStart +
                               "\x1c\x1b"
                               "8";
const std::string kConfirmed =
    "12 characters per inch set.\r\n8 lines per inch set.\r\n";

// velmark with no terminal at all, in a session of its own, as from cron
// or a pipeline in a script.
Result Detached(Program program, std::optional<std::string> input = {}) {
  return printer_testing::run_program(
      program, RunOptions{.input = std::move(input), .own_session = true});
}

TEST_F(VelmarkBinaryTest, PrinterOnStandardOutputHoldsItsBytesAlone) {
  // -o -, and a binding that is the same file as descriptor 1: the
  // console falls back to standard error, not into the job.
  std::string out = Path("out");
  for (bool named : {true, false}) {
    Program program =
        Velmark(named ? std::vector<std::string>{"-o", "-", "elite", "8lpi"}
                      : std::vector<std::string>{"elite", "8lpi"},
                "", named ? Path("unused") : "/dev/stdout");
    Result result = Detached(program);
    EXPECT_EQ(result.status, 0) << named;
    EXPECT_EQ(result.out, kElite8lpi) << named;
    EXPECT_EQ(result.err, kConfirmed) << named;
    EXPECT_FALSE(exists(Path("unused")));
  }
  // A text too long: the failure report on standard error too, and only
  // the start of the run on standard output.
  Result too_long =
      Detached(Velmark({"-o", "-", std::string(256, 'x')}, "", ""));
  EXPECT_EQ(too_long.status, 1);
  EXPECT_EQ(too_long.out, kNativeStart);
  EXPECT_EQ(too_long.err,
            "velmark: the words are longer than 255 characters\n"
            "? Error: Parameter retrieval failure\r\n"
            "  Error Code    0, Status     1\r\n"
            "PC =    5:    7, FP =    0, SP =   46\r\n");
}

TEST_F(VelmarkBinaryTest, OutputFileIsEmptiedAtEachRun) {
  std::string file = Path("modes.prn"), console = Path("c");
  for (int run = 0; run < 2; ++run) {
    Result result = Run({"-o", file, "elite", "8lpi"}, console, Path("lpt1"));
    EXPECT_EQ(result.status, 0);
  }
  EXPECT_EQ(read_file(file), kElite8lpi);  // one run, not two
  EXPECT_FALSE(exists(Path("lpt1")));      // lpt1's binding not consulted
  // A device name is the device as bound, the same name as fontloom's.
  std::string second = Path("second.prn");
  Program program = Velmark({"--output=LPT2:", "pica"}, console, "");
  program.set["DEVICE_LPT2"] = second;
  EXPECT_EQ(printer_testing::run_program(program).status, 0);
  EXPECT_EQ(read_file(second), kNativeStart + "\x1e");
}

TEST_F(VelmarkBinaryTest, FilesFollowTheCodesInOneJob) {
  std::string first = Path("first.txt"), second = Path("second.bin"),
              out = Path("out");
  write_file(first, "first page\r\n\f");
  std::string binary = Bytes({0, 27, 64, 255, 13, 10, 12});
  for (int i = 0; i < 20000; ++i) binary += static_cast<char>(i * 31);
  write_file(second, binary);
  Program program = Velmark(
      {"-o", out, "-p", first, "--print=-", "-p" + second, "elite", "8lpi"},
      Path("c"), "");
  Result result = Detached(program, std::string("from standard input\n"));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(read_file(out) == kElite8lpi + "first page\r\n\f" +
                                    "from standard input\n" + binary);
  // The ESC/P run: the stops after the words, then the files.
  Program escp =
      Velmark({"-e", "escp", "-o", "-", "-p", first, "elite"}, Path("c"), "");
  Result shown = Detached(escp);
  EXPECT_EQ(shown.out,
            kEscpReset + Bytes({18, 27, 77}) + kEscpTabs + "first page\r\n\f");
}

TEST_F(VelmarkBinaryTest, FilesThatCannotBePrintedSendNothing) {
  std::string out = Path("out"), console = Path("c"), folder = Path("dir");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  write_file(out, "kept");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-o", Path("new"), "-p", Path("missing"), "pica"},
       "velmark: " + Path("missing") + ": No such file or directory\n"},
      {{"-o", Path("new"), "-p", folder, "pica"},
       "velmark: " + folder + ": Is a directory\n"},
      {{"-o", out, "-p", out, "pica"},
       "velmark: " + out + ": input file is the printer's output\n"},
  };
  for (const Case& c : cases) {
    Result result = Run(c.args, console, Path("lpt1"));
    EXPECT_EQ(result.status, 1) << c.err;
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
    EXPECT_FALSE(exists(console));  // nothing opened
    EXPECT_FALSE(exists(Path("new")));
    EXPECT_EQ(read_file(out), "kept");
  }
  // The printer bound to the same file as the one to print.
  Result bound = Run({"-p", out, "pica"}, console, out);
  EXPECT_EQ(bound.status, 1);
  EXPECT_EQ(bound.err,
            "velmark: " + out + ": input file is the printer's output\n");
  EXPECT_EQ(read_file(out), "kept");
  // Unreadable, as a plain user.
  std::string locked = Path("locked");
  write_file(locked, "secret");
  chmod(locked.c_str(), 0);
  Options as_user;
  as_user.as_user = true;
  Result refused = Run({"-o", Path("new"), "-p", locked, "pica"}, console,
                       Path("lpt1"), as_user);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "velmark: " + locked + ": Permission denied\n");
}

TEST_F(VelmarkBinaryTest, StandardStreamsClosedAtTheStartAreNoPrinterNorFile) {
  // Closed by the caller: the job is not poured into the /dev/null that
  // stands in for standard output, nor an empty document read for -.
  const std::string report =
      "? Error: Device full error in file lpt1:\r\n"
      "  Error Code 1003\r\n"
      "PC =    2:    2, FP =    0, SP =    0\r\n";
  Options output_closed;
  output_closed.closed = {1};
  Result to_output = Run({"-o", "-", "pica"}, Path("c"), "", output_closed);
  EXPECT_EQ(to_output.status, 1);
  EXPECT_EQ(to_output.err,
            "velmark: standard output: Bad file descriptor\n" + report);
  EXPECT_EQ(read_file(Path("c")), "");  // nothing confirmed
  unlink(Path("c").c_str());
  Options input_closed;
  input_closed.closed = {0};
  Result from_input =
      Run({"-o", Path("out"), "-p", "-", "pica"}, Path("c"), "", input_closed);
  EXPECT_EQ(from_input.status, 1);
  EXPECT_EQ(from_input.err, "velmark: standard input: Bad file descriptor\n");
  EXPECT_FALSE(exists(Path("out")));
  EXPECT_FALSE(exists(Path("c")));  // nothing opened
}

TEST_F(VelmarkBinaryTest, ConsoleWithoutATerminalIsTheStandardOutputItWrites) {
  // -o con with no terminal: the printer is the standard output, and all
  // that is said goes to standard error.
  Result as_printer = Detached(Velmark({"-o", "con", "zz", "elite"}, "", ""));
  EXPECT_EQ(as_printer.status, 0);
  EXPECT_EQ(as_printer.out, kNativeStart + "\x1c");
  EXPECT_EQ(as_printer.err, InvalidWord("zz") + kValidWordList +
                                "12 characters per inch set.\r\n");
  // The file it would print is that output.
  std::string job = Path("job");
  write_file(job, "kept");
  // Limited, so that a run that reads its own output ends soon.
  Result same = Detached(VelmarkInShell("ulimit -f 1024; exec '" VELMARK_BINARY
                                        "' -q -o con -p '" +
                                        job + "' elite >> '" + job + "'"));
  EXPECT_EQ(same.status, 1);
  EXPECT_EQ(same.err,
            "velmark: " + job + ": input file is the printer's output\n");
  EXPECT_EQ(read_file(job), "kept");
  // What failed is named as what it is, not as the terminal it lacks.
  Result full = Detached(VelmarkInShell(
      "exec '" VELMARK_BINARY "' elite > /dev/full", Path("printer")));
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err,
            "velmark: con: standard output: No space left on device\n");
}

TEST_F(VelmarkBinaryTest, QuietRunTellsUnknownWordsOnStandardError) {
  std::string printer = Path("p");
  Result result = Detached(Velmark({"-q", "pica", "bogus", "x"}, "", printer));
  EXPECT_EQ(result.status, 0);  // an unknown word is no failure
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            InvalidWord("bogus") + kValidWordList + InvalidWord("x"));
  EXPECT_EQ(read_file(printer), kNativeStart + "\x1e");
  // The console is never opened.
  Result bound = Run({"--quiet", "pica"}, Path("console"), printer);
  EXPECT_EQ(bound.status, 0);
  EXPECT_FALSE(exists(Path("console")));
}

TEST_F(VelmarkBinaryTest, NetworkPrinterTakesTheCodesAndTheDocuments) {
  FakePrinter printer(PrinterBehaviour::kReadAll);
  ASSERT_TRUE(printer.ready());
  std::string document = Path("report.txt");
  std::string bytes(300'000, 'r');
  bytes += "\f";
  write_file(document, bytes);
  Result result =
      Run({"-o", printer.binding(), "-p", document, "elite", "8lpi"}, Path("c"),
          Path("lpt1"));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(printer.received() == kElite8lpi + bytes);
}

// A printer that has acknowledged every byte and keeps the connection
// open has the whole job: the run ends there, without a notice of a wait
// (nothing is waited for) and without waiting for the printer's close.
TEST_F(VelmarkBinaryTest, PrinterThatTookEveryByteAndStaysConnectedIsDone) {
  FakePrinter lingering(PrinterBehaviour::kReadAllStayOpen,
                        {.hold_seconds = 3600});
  ASSERT_TRUE(lingering.ready());
  Result result =
      Run({"-q", "-o", lingering.binding(), "elite", "8lpi"}, "", Path("lpt1"));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(lingering.received() == kElite8lpi);
}

// A help or a version the standard output cannot take is lost: no
// success, and said.
TEST_F(VelmarkBinaryTest, HelpThatCannotBeWrittenIsAFailure) {
  EXPECT_TRUE(printer_testing::answers_that_cannot_be_written_fail(
      VELMARK_BINARY, "velmark", {"-h", "--help", "-V", "--version"}));
}

TEST_F(VelmarkBinaryTest, BadOptionsOpenNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"-o"}, "velmark: option '-o' needs a destination\n" + kUsage},
      {{"-p"}, "velmark: option '-p' needs a file\n" + kUsage},
      {{"-pica"}, "velmark: output ''"},  // placeholder, replaced below
      {{"--bogus", "-o", "x"}, "velmark: unknown option '--bogus'\n" + kUsage},
      {{"-o", ""}, "velmark: output '': no name given\n"},
      {{"-o", "|lp", "pica"},
       "velmark: output '|lp': a command is bound to a device with its "
       "DEVICE_ variable\n"},
      {{"-o", "socket://printer.example:99999"},
       "velmark: output 'socket://printer.example:99999': invalid port, not "
       "a number from 1 to 65535\n"},
      {{"-p", "-", "-p", "-"},
       "velmark: file to print '-': standard input is read once only\n"},
  };
  // -pica is -p with "ica", a file that is not there: no refusal, a
  // failure to read it.
  cases[2].err = "velmark: ica: No such file or directory\n";
  for (const Case& c : cases) {
    Result result = RunOpeningNoDevice(c.args, "");
    bool refused = c.args[0] != "-pica";
    EXPECT_EQ(result.status, refused ? 2 : 1) << c.args[0];
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
