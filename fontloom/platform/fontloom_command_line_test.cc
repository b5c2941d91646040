// fontloom from its command line: settings and files without the screen,
// the destination the menus start with, refusals, and a resized terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fontloom/testing/fontloom_runs.h"
#include "project_version.h"
#include "testing/fake_printer.h"
#include "testing/files.h"
#include "testing/program_run.h"
#include "testing/pty_session.h"
#include "testing/screen_model.h"

namespace {

using namespace fontloom::test;
using printer_testing::exists;
using printer_testing::FakePrinter;
using printer_testing::PrinterBehaviour;
using printer_testing::PtyOptions;
using printer_testing::PtySession;
using printer_testing::same_settings;
using printer_testing::ScreenModel;
using printer_testing::write_file;

// The bytes the tests expect for copies=2, the value written in decimal between the prefix and the
// closing letter; page-length=12 typed in the menus comes out the same way, with P at its end.
const std::string kCopies2 = "\x1b&l2X";
// Split in two because a hex escape takes every hex digit that follows it: written as one literal,
// E would join \x1b as the single value 0x1BE, too large for a char.
const std::string kReset =
    "\x1b"
    "E";

// The three spellings of the option, -s X, --set=X and --set X, feed one sequence, and a comma
// list is taken from left to right. RESET in capitals counts as reset. The file had contents
// beforehand, so the exact comparison also shows that it is replaced, not appended to.
TEST_F(FontloomBinaryTest, SettingsGoInOrderWithNothingOnTheScreen) {
  std::string memo = temp_path("memo.pcl");
  write_file(memo, "old contents");
  Piped run = run_piped(
      "", with_printer(),
      {"-o", memo, "-s", "a:a,copies=2", "--set=RESET", "--set", "wrap=off"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_file(memo), kSelectionAA + kCopies2 + kReset + "\x1b&s1C");
  EXPECT_FALSE(exists(printer_));  // PRN never opened
  // Without -o, it is PRN.
  Piped prn = run_piped("", with_printer(), {"-s", "b:e"});
  EXPECT_EQ(prn.status, 0);
  EXPECT_EQ(read_file(printer_), kSelectionBE);
}

TEST_F(FontloomBinaryTest, StandardOutputHoldsTheJobAlone) {
  Piped run = run_piped("", with_printer(), {"-o", "-", "-s", "a:a,copies=2"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kSelectionAA + kCopies2);
  EXPECT_EQ(run.err, "");
}

// Bytes of a printed file must pass unchanged, control characters and NUL included. The pattern
// repeats every 251 bytes, a prime, so a block of a power-of-two size that was lost, doubled or
// swapped would shift it and show in the comparison.
TEST_F(FontloomBinaryTest, SettingsAndFilesInterleaveAsGiven) {
  std::string letter = temp_path("letter.txt");
  std::string bytes = "Dear reader,\r\n\f";
  for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i % 251);
  write_file(letter, bytes);
  // Five steps in the order given: b:b, the 70015 bytes of the letter, a reset, standard input
  // through --print=-, and the test page. Standard output takes them all as one stream.
  printer_testing::RunResult run = printer_testing::run_program(
      fontloom_program(with_printer(),
                       {"-o", "-", "-s", "b:b", "-p", letter, "-s", "reset",
                        "--print=-", "-s", "test-page"}),
      {.input = std::string("from the pipe\n")});
  EXPECT_EQ(run.status, 0) << run.err;
  std::string expected =
      "\x1b&l0O\x1b(0U\x1b(s1p10v0s0b5T" + bytes + kReset + "from the pipe\n";
  // Asserted without printing both sides, as the text is some 70 KB of binary. What follows this
  // prefix is the test page, held to its ending and to a length of 391 bytes.
  ASSERT_TRUE(run.out.starts_with(expected));
  EXPECT_TRUE(run.out.ends_with(kTestTextEnd));
  EXPECT_EQ(run.out.size(), expected.size() + 391);
}

TEST_F(FontloomBinaryTest, NetworkPrinterTakesSettingsAndDocumentAsOneJob) {
  FakePrinter printer(PrinterBehaviour::kReadAll);
  ASSERT_TRUE(printer.ready());
  std::string report = temp_path("report.txt");
  std::string bytes(200'000, 'x');
  write_file(report, bytes);
  Piped run = run_piped("", with_printer(),
                        {"-o", printer.binding(), "-s", "a:a", "-p", report});
  EXPECT_EQ(run.status, 0) << run.err;
  // A plain comparison inside EXPECT_TRUE, so that a mismatch does not print 200,000 bytes twice.
  EXPECT_TRUE(printer.received() == kSelectionAA + bytes);
}

TEST_F(FontloomBinaryTest, RefusalsOpenNothingAndSendNothing) {
  std::string memo = temp_path("memo.pcl"), missing = temp_path("missing");
  // Status 2 stands for a command line that is refused as written, status 1 for a file that cannot
  // be opened. The cases share one memo path that must never come to exist, which is why naming it
  // as both output and input gives "No such file": the input is looked at before the output is
  // created.
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"-o", memo, "-s", "a:a,bogus"},
       2,
       "fontloom: unknown setting 'bogus'\n"},
      // Every unknown setting, and a file that is not looked at.
      {{"-o", memo, "-s", "a:a,copy=2", "-p", missing, "-s", "Pagelength=3"},
       2,
       "fontloom: unknown setting 'copy'\n"
       "fontloom: unknown setting 'Pagelength'\n"},
      {{"-o", memo, "-s", "copies=two"},
       2,
       "fontloom: setting 'copies': no number: 'two'\n"},
      {{"-o", memo, "-s", "page-length=1."},
       2,
       "fontloom: setting 'page-length': no number: '1.'\n"},
      {{"-o", memo, "-s", "copies"},
       2,
       "fontloom: setting 'copies' needs a value\n"},
      {{"-o", memo, "-s", "a:a", "--bogus"},
       2,
       "fontloom: unknown option '--bogus'\n" + kUsage},
      {{"-o", memo, "-"}, 2, "fontloom: unknown option '-'\n" + kUsage},
      {{"-o", memo, "-s"},
       2,
       "fontloom: option '-s' needs a setting\n" + kUsage},
      {{"-o", memo, "-s", "a:a", "-p", missing},
       1,
       "fontloom: " + missing + ": No such file or directory\n"},
      {{"-o", memo, "-p", memo},
       1,
       "fontloom: " + memo + ": No such file or directory\n"},
      {{"-o", "-"}, 2, "fontloom: output '-': standard output is the screen\n"},
      {{"-o", "|lp", "-s", "a:a"},
       2,
       "fontloom: output '|lp': a command is bound to a device with its "
       "DEVICE_ variable\n"},
      {{"-o", "socket://printer.example:0", "-s", "a:a"},
       2,
       "fontloom: output 'socket://printer.example:0': invalid port, not a "
       "number from 1 to 65535\n"},
  };
  for (const Case& c : cases) {
    // The q is there for a run that wrongly opens its menus: it would quit them, and what it had
    // drawn would fail the check for empty output.
    Piped run = run_piped("q", with_printer(), c.args);
    EXPECT_EQ(run.status, c.status) << c.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "") << c.err;  // no screen, no bytes
    EXPECT_FALSE(exists(memo)) << c.err;
    EXPECT_FALSE(exists(printer_)) << c.err;
  }
  // A file to print that is the destination's own file.
  write_file(memo, "kept");
  Piped same = run_piped("", with_printer(), {"-o", memo, "-p", memo});
  EXPECT_EQ(same.status, 1);
  EXPECT_EQ(same.err,
            "fontloom: " + memo + ": input file is the printer's output\n");
  // Contents still there show that the two names were found to be one file before the output was
  // truncated.
  EXPECT_EQ(read_file(memo), "kept");
}

// A help or a version the standard output cannot take is lost: no
// success, and said.
TEST_F(FontloomBinaryTest, HelpThatCannotBeWrittenIsAFailure) {
  EXPECT_TRUE(printer_testing::answers_that_cannot_be_written_fail(
      FONTLOOM_BINARY, "fontloom", {"-h", "--help", "-V", "--version"}));
}

TEST_F(FontloomBinaryTest, DestinationThatFailsIsSaidWithItsBinding) {
  // /dev/full opens without complaint and fails each write with ENOSPC, so this is a failure while
  // sending, not while opening. Two settings are given, yet the message comes once.
  Piped full = run_piped("", {}, {"-o", "/dev/full", "-s", "a:a,reset"});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "fontloom: /dev/full: No space left on device\n");
  // The command reads everything it is sent, so its exit status alone tells of the failure. The
  // device is given as lpt2 and reported as LPT2.
  Piped command = run_piped("", {{"DEVICE_LPT2", "|cat >/dev/null; exit 3"}},
                            {"-o", "lpt2", "-s", "a:a"});
  EXPECT_EQ(command.status, 1);
  EXPECT_EQ(command.err,
            "fontloom: LPT2: |cat >/dev/null; exit 3: command exited with "
            "status 3\n");
}

TEST_F(FontloomBinaryTest, MenusStartWithTheDestinationNamed) {
  std::string memo = temp_path("memo.pcl");
  // The literals join into one run of keys: maa sends a:a to the file from -o, q goes back a menu,
  // pv with prn and Enter changes the destination, q goes back again, be sends b:e to the printer,
  // and qqq leaves.
  Piped run = run_piped(
      "maaq"
      "pvprn\rq"
      "beqqq",
      with_printer(), {"-o", memo});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_file(memo), kSelectionAA);
  EXPECT_EQ(read_file(printer_), kSelectionBE);
}

TEST_F(FontloomBinaryTest, DestinationNamedThatCannotOpenEndsBeforeTheScreen) {
  std::string missing = temp_path("no/such/memo.pcl");
  PtySession session(fontloom_program(with_printer(), {"-o", missing}));
  ASSERT_TRUE(session.started());
  EXPECT_EQ(session.wait_for_end(), 1);
  // The whole transcript is compared, so not even a cleared screen may precede the message. The \r
  // comes from the terminal's own output processing, still on because its settings were not
  // changed.
  EXPECT_EQ(session.screen(),
            "fontloom: " + missing + ": No such file or directory\r\n");
  EXPECT_TRUE(same_settings(session.settings(), session.before()));
}

TEST_F(FontloomBinaryTest,
       StandardStreamsClosedAtTheStartAreNoDestinationNorFile) {
  // Closed by the caller: the settings are not poured into the /dev/null
  // that stands in for standard output, nor an empty document read for -.
  Piped to_output =
      run_piped("", with_printer(), {"-o", "-", "-s", "reset"}, false, {{1}});
  EXPECT_EQ(to_output.status, 1);
  EXPECT_EQ(to_output.err, "fontloom: standard output: Bad file descriptor\n");
  std::string stored = temp_path("stored.pcl");
  Piped from_input =
      run_piped("", with_printer(), {"-o", stored, "-s", "reset", "-p", "-"},
                false, {{0}});
  EXPECT_EQ(from_input.status, 1);
  EXPECT_EQ(from_input.err, "fontloom: standard input: Bad file descriptor\n");
  // Standard input is refused before the output is opened: the reset that comes first on the
  // command line has not created the file.
  EXPECT_FALSE(exists(stored));
  EXPECT_FALSE(exists(printer_));
}

TEST_F(FontloomBinaryTest, ResizedTerminalIsDrawnAgainWithTheValueTyped) {
  PtySession session(fontloom_program(with_printer()));
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.wait_for(kTopPrompt));
  // Opens the Page Length prompt and types 12 without Enter, so the value is still being edited
  // when the resize comes.
  ASSERT_TRUE(session.type("mpa12"));
  ASSERT_TRUE(session.wait_for("Enter a value for Page Length >12"));
  // Taken before the resize, so that the model below is fed the redraw alone and nothing of the
  // earlier screen can satisfy its row checks.
  std::size_t before = session.screen().size();
  session.resize(30, 100);
  ASSERT_TRUE(session.wait_for("Enter a value for Page Length >12"));
  ScreenModel model(30, 100);
  model.feed(session.screen().substr(before));
  EXPECT_TRUE(model.row_text(1).starts_with("**MENU P**"));
  EXPECT_EQ(model.row_text(13), "Select A through V, <Q>uit.");
  EXPECT_EQ(model.row_text(14), "Enter a value for Page Length >12");
  // Smaller than the menus are laid out for: drawn as it is.
  session.resize(20, 60);
  ASSERT_TRUE(session.wait_for("Enter a value for Page Length >12"));
  // Joins the 12 typed before both resizes. The printer must get 123; a redraw that dropped the
  // pending value would send 3.
  ASSERT_TRUE(session.type("3\r"));
  ASSERT_TRUE(session.wait_for(kAckOnTerminal));
  ASSERT_TRUE(session.type("qqq"));
  EXPECT_EQ(session.wait_for_end(), 0);
  EXPECT_EQ(read_file(printer_), "\x1b&l123P");
}

// A resize that lands between the look for a redraw and the wait for a key
// is drawn all the same; one after another, some land there.
TEST_F(FontloomBinaryTest, EveryResizeIsDrawnHoweverLateItLands) {
  PtySession session(fontloom_program(with_printer()));
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.wait_for(kTopPrompt));
  ASSERT_TRUE(session.type("mpa12"));
  ASSERT_TRUE(session.wait_for("Enter a value for Page Length >12"));
  for (int resize = 0; resize < 2000; ++resize) {
    // The height alternates between 30 and 31 because the kernel signals a resize only when the
    // size really changes; repeating one size would leave the next wait without a redraw.
    session.resize(30 + resize % 2, 100);
    ASSERT_TRUE(session.wait_for("Enter a value for Page Length >12"))
        << "resize " << resize;
  }
  ASSERT_TRUE(session.type("\r"));
  ASSERT_TRUE(session.wait_for(kAckOnTerminal));
  ASSERT_TRUE(session.type("qqq"));
  EXPECT_EQ(session.wait_for_end(), 0);
  // Still 12 after 2000 redraws: none of them lost a typed digit or took one twice.
  EXPECT_EQ(read_file(printer_), "\x1b&l12P");
}

TEST_F(FontloomBinaryTest, ShortAndLongHelpAndVersion) {
  for (const char* option : {"-h", "--help"}) {
    Piped help = run_piped("", {{"DEVICE_LPT1", printer_}}, {option});
    EXPECT_EQ(help.status, 0);
    // rfind from position 0 can match only at the very start, so the usage text must come first;
    // the settings list may stand anywhere after it.
    EXPECT_EQ(help.out.rfind(kUsage, 0), 0u) << help.out;
    EXPECT_NE(help.out.find("  copies=#"), std::string::npos);
  }
  for (const char* option : {"-V", "--version"}) {
    Piped version = run_piped("", {{"DEVICE_LPT1", printer_}}, {option});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "fontloom " + std::string(kProjectVersion) + "\n");
  }
  EXPECT_FALSE(exists(printer_));
}

}  // namespace
