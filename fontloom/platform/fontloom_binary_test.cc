// Runs the built fontloom on a pseudo-terminal and on pipes, with its
// destinations bound to temporary files, commands and network printers.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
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

using Clock = std::chrono::steady_clock;
using Environment = std::map<std::string, std::string>;
using printer_testing::eventually;
using printer_testing::exists;
using printer_testing::FakePrinter;
using printer_testing::PrinterBehaviour;
using printer_testing::Program;
using printer_testing::PtySession;
using printer_testing::read_file;
using printer_testing::same_settings;
using printer_testing::ScreenModel;
using printer_testing::write_file;
using Piped = printer_testing::RunResult;

TEST_F(FontloomBinaryTest, PipedKeysWorkAndTheEndOfInputEndsTheRun) {
  // m, a, b: menu A's selection B, then the input ends.
  Piped run = run_piped("mab", with_printer());
  // The input ends inside menu A with no q typed, and that is still a good end: status 0. A run
  // that ends by q clears the screen last, as the pauses test sees; this one leaves the
  // acknowledgement as its last output.
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(printer_), "\x1b&l0O\x1b(8U\x1b(s0p10h12v1s-1b3T");
  // Nothing is written after the last acknowledgement.
  EXPECT_EQ(run.out.substr(run.out.size() - kAckOnTerminal.size()),
            kAckOnTerminal);
}

TEST_F(FontloomBinaryTest, PausesTakeTheirTimeAndWriteNothing) {
  // Two refusals, each with its pause, then the end.
  Piped run = run_piped("xxq", with_printer());
  EXPECT_EQ(run.status, 0);
  // Not a pause for a key, which would last until the input's end; the
  // core tests time each pause exactly.
  EXPECT_GE(run.seconds, 2 * 0.3);
  const std::string refused =
      kStatusRow + "Invalid selection, try again\r\n" + kStatusRow;
  const std::string end = kTopPrompt + refused + refused + kCls;
  // Without this check a short output would make the subtraction below wrap round, and substr
  // would throw instead of the test failing with a message.
  ASSERT_GE(run.out.size(), end.size());
  EXPECT_EQ(run.out.substr(run.out.size() - end.size()), end);
}

TEST_F(FontloomBinaryTest, ArgumentsAreIgnored) {
  Piped plain = run_piped("tq", with_printer());
  std::string printed = read_file(printer_);
  Piped with_args = run_piped("tq", with_printer(),
                              {"x", "word", "--", "-v", "--helpme", "-s"});
  EXPECT_EQ(with_args.status, 0);
  EXPECT_EQ(with_args.out, plain.out);
  // The second run's text follows the first's, so the bound file is added to. The length is
  // checked as well, since two empty strings would make this line hold too.
  EXPECT_EQ(read_file(printer_), printed + printed);
  EXPECT_EQ(printed.size(), 391u);
}

TEST_F(FontloomBinaryTest, DeviceNamesAreBoundByTheirVariables) {
  std::string second = temp_path("second.prn"), serial = temp_path("serial"),
              file = temp_path("stored.pcl");
  Environment environment =
      with_printer({{"DEVICE_LPT2", second}, {"DEVICE_COM1", serial}});
  // Text already there shows that a device bound to a file is added to: it survives both the start
  // and the later switch back to prn. A file named at V is emptied instead, as the next test
  // checks.
  write_file(printer_, "before|");
  // Menu A "A" to PRN; then V to lpt2: (any case, with colon), V to aux,
  // V to a file, V back to "prn", each followed by a selection.
  std::string keys =
      "m"
      "aaq"
      "p"
      "vlpt2:\r"
      "q"
      "aaq"
      "p"
      "vAux\r"
      "q"
      "aaq"
      "p"
      "v" +
      file +
      "\r"
      "q"
      "aaq"
      "p"
      "vprn\r"
      "q"
      "beq"
      "q"
      "q";
  Piped run = run_piped(keys, environment);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(printer_), "before|" + kSelectionAA + kSelectionBE);
  EXPECT_EQ(read_file(second), kSelectionAA);
  EXPECT_EQ(read_file(serial), kSelectionAA);
  EXPECT_EQ(read_file(file), kSelectionAA);
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  // The file's mode is 0666 less the bits of the umask: 022 leaves 0644. umask() reports the old
  // mask only by setting a new one, so the lambda sets 0 and puts the old value back at once.
  EXPECT_EQ(
      info.st_mode & 0777, 0666u & ~[] {
        mode_t mask = umask(0);
        umask(mask);
        return mask;
      }());
}

TEST_F(FontloomBinaryTest, FileDestinationIsTruncatedAndPipeDestinationFed) {
  std::string file = temp_path("old.pcl"), received = temp_path("received");
  write_file(file, "old contents");
  Environment environment =
      with_printer({{"DEVICE_LPT2", "|cat > '" + received + "'"}});
  // Three switches, one selection after each: AA goes to the file, BE to LPT2's command and the
  // last AA to nul, so it must turn up in none of the files read below. A second AA in one of them
  // would mean that nul had not taken over.
  std::string keys =
      "m"
      "pv" +
      file +
      "\r"
      "q"
      "aaq"
      "pvLPT2\r"
      "q"
      "beq"
      "pvnul\r"
      "q"
      "aaq"
      "q"
      "q";
  Piped run = run_piped(keys, environment);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(file), kSelectionAA);
  EXPECT_EQ(read_file(received), kSelectionBE);  // the switch waited for it
  EXPECT_EQ(read_file(printer_), "");
}

TEST_F(FontloomBinaryTest, FailedSendsAreReportedNotAcknowledged) {
  const std::string error =
      kStatusRow + "Error sending to device/file\r\n" + kStatusRow;
  // A printer on /dev/full; a switch to a folder that does not exist.
  Piped full = run_piped(
      "maaq"
      "pv/no/such/folder/x\rq"
      "q"
      "q",
      {{"DEVICE_LPT1", "/dev/full"}});
  // /dev/full can be opened but refuses each write with ENOSPC, so this failure comes at the send.
  // The switch fails at its open and falls back to PRN. Both lines are kept in that order, and the
  // status is 1.
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err,
            "fontloom: PRN: /dev/full: No space left on device\n"
            "fontloom: /no/such/folder/x: No such file or directory\n");
  EXPECT_NE(full.out.find(kMenuAPrompt + error), std::string::npos);
  EXPECT_EQ(full.out.find("Acknowledged"), std::string::npos);
  EXPECT_NE(full.out.find("Error Opening Device/File defaulting to device "
                          "PRN\r\n"),
            std::string::npos);
  // A printer that cannot be opened at start-up shows at the first send.
  Piped missing =
      run_piped("tq", {{"DEVICE_LPT1", temp_path("no/such/printer")}});
  // The run reaches its prompt without a printer; t is the first send, and the error stands right
  // after the top prompt.
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "fontloom: PRN: " + temp_path("no/such/printer") +
                             ": No such file or directory\n");
  EXPECT_NE(missing.out.find(kTopPrompt + error), std::string::npos);
  // A pipe command that exits at once: the sends come once it is gone.
  std::string pid_file = temp_path("pid");
  std::string exits = "|echo $$ > '" + pid_file + "'; exit 3";
  // The keys go in two parts, with the input kept open between them. Sent at once, the selections
  // could reach the pipe while the command still ran, and be acknowledged.
  printer_testing::RunningProgram running(
      fontloom_program(with_printer({{"DEVICE_LPT2", exits}})),
      {.input = "m"
                "pvlpt2\rq"});
  ASSERT_TRUE(command_ended(pid_file));
  running.write_input(
      "aaaq"
      "q"
      "q");
  Piped gone = running.wait_for_end();
  EXPECT_EQ(gone.status, 1);
  EXPECT_EQ(gone.err,
            "fontloom: LPT2: " + exits + ": command exited with status 3\n");
  EXPECT_NE(gone.out.find(error), std::string::npos);
  EXPECT_EQ(read_file(printer_), "");
}

TEST_F(FontloomBinaryTest, ReadOnlyDestinationsAreRefusedAndNothingIsLost) {
  const std::string error =
      kStatusRow + "Error sending to device/file\r\n" + kStatusRow;
  std::string read_only = temp_path("read-only.pcl");
  write_file(read_only, "kept");
  write_file(printer_, "");
  // The contents go in before the modes, as 0444 would keep even the owner from writing them.
  // chmod sets the bits exactly, whatever the umask. They bind a user without root's rights; root
  // could write to both files.
  chmod(read_only.c_str(), 0444);
  chmod(printer_.c_str(), 0666);
  // Menu A "A" to the printer, a switch to the read-only file that falls
  // back to the printer, then "A" again.
  Piped to_file = run_piped(
      "m"
      "aaq"
      "pv" +
          read_only +
          "\rq"
          "aaq"
          "q"
          "q",
      with_printer(), {}, true);
  EXPECT_EQ(to_file.status, 1);
  EXPECT_EQ(to_file.err, "fontloom: " + read_only + ": Permission denied\n");
  EXPECT_NE(to_file.out.find("Error Opening Device/File defaulting to "
                             "device PRN\r\n"),
            std::string::npos);
  // One selection from before the refused switch and one from after it: the old destination takes
  // over again when the new one cannot be opened. The refusal alone is enough to make the status
  // 1.
  EXPECT_EQ(read_file(printer_), kSelectionAA + kSelectionAA);
  EXPECT_EQ(read_file(read_only), "kept");
  // The printer itself bound to the read-only file.
  Piped as_printer =
      run_piped("mbeqqq", {{"DEVICE_LPT1", read_only}}, {}, true);
  EXPECT_EQ(as_printer.status, 1);
  EXPECT_EQ(as_printer.err,
            "fontloom: PRN: " + read_only + ": Permission denied\n");
  EXPECT_NE(as_printer.out.find(kMenuAPrompt + error), std::string::npos);
  EXPECT_EQ(as_printer.out.find("Acknowledged"), std::string::npos);
  EXPECT_EQ(read_file(read_only), "kept");
}

TEST_F(FontloomBinaryTest, RawModeForTheRunAndSettingsBackAfterQuit) {
  PtySession session(fontloom_program(with_printer()));
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.wait_for(kTopPrompt));
  termios during = session.settings();
  EXPECT_TRUE(is_raw(during));
  // With a terminal that was raw to begin with, neither the check above nor the comparison after
  // the quit would prove anything.
  EXPECT_TRUE(is_raw(session.before()) == false);
  session.type("q");
  EXPECT_EQ(session.wait_for_end(), 0);
  EXPECT_TRUE(same_settings(session.settings(), session.before()));
  EXPECT_EQ(session.screen().substr(session.screen().size() - kCls.size()),
            kCls);
}

TEST_F(FontloomBinaryTest, SignalsRestoreTheTerminalAndEndTheRunByThemselves) {
  // The expected status is 128 plus the signal's number, as a shell reports it: 130 for SIGINT,
  // 143 for SIGTERM. A signal of 0 marks a case that is typed at the keyboard, where the run must
  // end just as if the signal had been sent.
  struct Case {
    const char* name;
    std::string typed;  // typed at the keyboard, or else
    int signal;         // sent with kill
    int expected;
  } cases[] = {
      {"Ctrl-C", "\x03", 0, 128 + SIGINT},
      {"Ctrl-\\", "\x1c", 0, 128 + SIGQUIT},
      {"SIGTERM", "", SIGTERM, 128 + SIGTERM},
      {"SIGHUP", "", SIGHUP, 128 + SIGHUP},
      {"SIGINT", "", SIGINT, 128 + SIGINT},
  };
  for (const Case& c : cases) {
    PtySession session(fontloom_program(with_printer()));
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for(kTopPrompt)) << c.name;
    session.type("t");  // acknowledged before the signal: must be kept
    ASSERT_TRUE(session.wait_for(kAckOnTerminal)) << c.name;
    if (c.signal != 0)
      kill(session.job(), c.signal);
    else
      session.type(c.typed);
    EXPECT_EQ(session.wait_for_end(), c.expected) << c.name;
    EXPECT_TRUE(same_settings(session.settings(), session.before())) << c.name;
    std::string printed = read_file(printer_);
    EXPECT_EQ(printed.size(), 391u) << c.name;
    // The printer's file is added to, so without emptying it the second case would find 782 bytes
    // instead of 391.
    write_file(printer_, "");
  }
}

TEST_F(FontloomBinaryTest, StopRestoresAndContinueEntersRawModeAgain) {
  PtySession session(fontloom_program(with_printer()));
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.wait_for(kTopPrompt));
  session.type("\x1a");  // Ctrl-Z
  ASSERT_TRUE(session.wait_until_stopped());
  EXPECT_TRUE(same_settings(session.settings(), session.before()));
  kill(session.job(), SIGCONT);
  // Raw mode returns some time after SIGCONT, so it is polled for. The t has to wait for it: in
  // the terminal's line mode a single key without Enter would not reach the program.
  EXPECT_TRUE(eventually([&] { return is_raw(session.settings()); }));
  session.type("t");
  ASSERT_TRUE(session.wait_for(kAckOnTerminal));
  session.type("q");
  EXPECT_EQ(session.wait_for_end(), 0);
  EXPECT_TRUE(same_settings(session.settings(), session.before()));
  EXPECT_EQ(read_file(printer_).size(), 391u);
}

TEST_F(FontloomBinaryTest, HangUpWhileWaitingEndsTheRunWithoutSpinning) {
  PtySession session(fontloom_program(with_printer()));
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.wait_for(kTopPrompt));
  session.type("ma");
  ASSERT_TRUE(session.wait_for(kMenuAPrompt));
  session.type("a");
  ASSERT_TRUE(session.wait_for(kAckOnTerminal));
  session.hang_up();
  // It ends (by the end of input, or by the SIGHUP that comes with it),
  // rather than reading on.
  int status = session.wait_for_end();
  // Which comes first is a race, so both ends pass: 0 for the end of input, 129 for SIGHUP, whose
  // number is 1. The selection acknowledged before the hang-up must be printed in either case.
  EXPECT_TRUE(status == 0 || status == 128 + SIGHUP) << status;
  EXPECT_EQ(read_file(printer_), kSelectionAA);
}

TEST_F(FontloomBinaryTest, SessionThroughEveryMenuOnATerminal) {
  std::string file = temp_path("stored.pcl");
  PtySession session(fontloom_program(with_printer()));
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.wait_for(
      kCls + "fontloom        Ver.1.01          Ombrin\r\n\r\n"));
  ASSERT_TRUE(session.wait_for(kTopPrompt));
  session.type("t");  // the test text from the banner
  ASSERT_TRUE(session.wait_for(kAckOnTerminal));
  session.type("m");
  ASSERT_TRUE(session.wait_for(kCls + "\r\n\r\nChoose Menu <A> or <B>"));
  ASSERT_TRUE(session.wait_for(kMenuLoopPrompt));
  session.type("a");
  ASSERT_TRUE(session.wait_for("**MENU A**"));
  ASSERT_TRUE(session.wait_for(kMenuAPrompt));
  session.type("a");
  ASSERT_TRUE(session.wait_for(kAckOnTerminal));
  session.type("z");
  ASSERT_TRUE(session.wait_for(kStatusRow + "Invalid selection, try again\r\n" +
                               kStatusRow));
  session.type("q");
  ASSERT_TRUE(session.wait_for(kMenuLoopPrompt));
  session.type("b");
  ASSERT_TRUE(session.wait_for("**MENU B**"));
  ASSERT_TRUE(session.wait_for(kMenuAPrompt));
  session.type("e");
  ASSERT_TRUE(session.wait_for(kAckOnTerminal));
  session.type("q");
  ASSERT_TRUE(session.wait_for(kMenuLoopPrompt));
  session.type("p");
  ASSERT_TRUE(session.wait_for(kMenuPPrompt));
  session.type("a");
  ASSERT_TRUE(session.wait_for("Enter a value for Page Length >"));
  session.type("6");
  ASSERT_TRUE(session.wait_for("6"));
  // The literal is split because \x takes in each hex digit after it: \x7f6 would be one number,
  // too big for a char.
  session.type(
      "7\x7f"
      "6\r");  // typed 67, rubbed out the 7, then 6
  // A rub-out is drawn as back, space, back: the cursor ends where the 7 stood, and the 6 takes
  // its place. The value is then 66, which the printer receives as ESC &l66P.
  ASSERT_TRUE(session.wait_for("7\b \b6" + kStatusRow +
                               "Acknowledged & sent to device/file\r\n"));
  session.type("v");
  ASSERT_TRUE(session.wait_for("Enter a Device/File name >"));
  session.type(file + "\r");
  ASSERT_TRUE(session.wait_for("Device/File Opened\r\n"));
  session.type("s");
  ASSERT_TRUE(session.wait_for("Performing Reset\r\n"));
  ASSERT_TRUE(session.wait_for(kAckOnTerminal));
  session.type("vPRN\r");
  ASSERT_TRUE(session.wait_for("Device/File Opened\r\n"));
  session.type("f");
  ASSERT_TRUE(session.wait_for(kAckOnTerminal));
  session.type("q");
  ASSERT_TRUE(session.wait_for(kMenuLoopPrompt));
  session.type("q");
  ASSERT_TRUE(session.wait_for(kTopPrompt));
  session.type("q");
  EXPECT_EQ(session.wait_for_end(), 0);
  EXPECT_TRUE(same_settings(session.settings(), session.before()));
  EXPECT_EQ(session.screen().substr(session.screen().size() - kCls.size()),
            kCls);
  std::string printed = read_file(printer_);
  // 391 bytes of test text, 26 for A in menu A, 25 for E in menu B, 6 for ESC &l66P and 2 for ESC
  // 9 make 450. It is an ASSERT because the substr calls below count on that length.
  ASSERT_EQ(printed.size(), 391u + 26 + 25 + 6 + 2);
  EXPECT_EQ(printed.substr(391 - kTestTextEnd.size(), kTestTextEnd.size()),
            kTestTextEnd);
  EXPECT_EQ(printed.substr(391), kSelectionAA + kSelectionBE +
                                     "\x1b&l66P"
                                     "\x1b"
                                     "9");
  EXPECT_EQ(read_file(file),
            "\x1b"
            "E");
}

// A new descriptor takes the lowest free number. With 1 or 2 closed, the printer's file could
// become 1 or 2 itself, and the screen or the failure's line would be printed. Each case compares
// the whole file, so one stray byte would show.
TEST_F(FontloomBinaryTest, ClosedStandardDescriptorsNeverBecomeTheDestination) {
  const std::string kSelectionAB = "\x1b&l0O\x1b(8U\x1b(s0p10h12v1s-1b3T";
  // With a switch that fails, so that a line for the standard error is kept.
  std::string keys = "mpv" + temp_path("no/such/x") + "\rqabqq";
  for (std::vector<int> closed :
       {std::vector<int>{0}, {1}, {2}, {1, 2}, {0, 1, 2}}) {
    write_file(printer_, "");
    Piped run = run_piped(keys, with_printer(), {}, false, {closed});
    std::string name;
    for (int fd : closed) name += std::to_string(fd);
    // With 0 closed no key is read: the switch is not tried, nothing is selected, and the run ends
    // with 0. With it open the refused switch gives 1, even where the line about it has nowhere to
    // go, and the selection after it still prints.
    bool keys_open = std::find(closed.begin(), closed.end(), 0) == closed.end();
    EXPECT_EQ(read_file(printer_), keys_open ? kSelectionAB : "") << name;
    EXPECT_EQ(run.status, keys_open ? 1 : 0) << name;
    bool err_open = std::find(closed.begin(), closed.end(), 2) == closed.end();
    EXPECT_EQ(run.err, keys_open && err_open
                           ? "fontloom: " + temp_path("no/such/x") +
                                 ": No such file or directory\n"
                           : "")
        << name;
  }
}

// When a session's leader ends, the system hangs up the terminal and SIGHUP goes to its foreground
// group. A command still at work then could be cut off with the print half done, so the leader has
// to outlast it.
TEST_F(FontloomBinaryTest, SessionLeaderWaitsForASlowCommandAtQuit) {
  std::string received = temp_path("received");
  // A reader that takes its time: at quit it has read nothing yet. It
  // leaves the terminal, so that the end of its output is fontloom's.
  Environment environment{
      {"DEVICE_LPT1",
       "|exec >/dev/null 2>&1; sleep 1; dd bs=16 of='" + received + "'"}};
  PtySession session(fontloom_program(environment),
                     PtySession::Start::kAsSessionLeader);
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.wait_for(kTopPrompt));
  auto start = Clock::now();
  session.type("t");
  ASSERT_TRUE(session.wait_for(kAckOnTerminal));
  session.type("q");
  EXPECT_EQ(session.wait_for_end(), 0);
  // 0.9 for a sleep of 1 leaves some room, as the command may have begun its sleep a little before
  // the clock was read.
  EXPECT_GE(std::chrono::duration<double>(Clock::now() - start).count(), 0.9);
  // Complete the moment fontloom has ended: it waited for the command.
  EXPECT_EQ(read_file(received).size(), 391u);
}

TEST_F(FontloomBinaryTest, CommandOutlivesAnEndingSignalAndPrintsItAll) {
  std::string received = temp_path("received");
  // The .done file is made after cat has met the end of its input, so once it exists received is
  // whole. Waiting for received itself could catch it half written.
  Environment environment{
      {"DEVICE_LPT1",
       "|sleep 1; cat > '" + received + "'; touch '" + received + ".done'"}};
  struct Case {
    const char* name;
    std::string typed;  // at the keyboard: to the whole foreground group
    int expected;
  } cases[] = {
      {"Ctrl-C", "\x03", 128 + SIGINT},
      {"Ctrl-\\", "\x1c", 128 + SIGQUIT},
  };
  for (const Case& c : cases) {
    // Both go before each round, or the first round's marker would let the second pass before its
    // command had finished.
    unlink(received.c_str());
    unlink((received + ".done").c_str());
    PtySession session(fontloom_program(environment));
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for(kTopPrompt)) << c.name;
    session.type("t");
    ASSERT_TRUE(session.wait_for(kAckOnTerminal)) << c.name;
    session.type(c.typed);
    // The run may end while the command still sleeps, with its bytes waiting in the pipe. So the
    // signal must not take the command down, and the output can be looked for only once the marker
    // is there.
    EXPECT_EQ(session.wait_for_end(), c.expected) << c.name;
    EXPECT_TRUE(same_settings(session.settings(), session.before())) << c.name;
    EXPECT_TRUE(eventually([&] { return exists(received + ".done"); }))
        << c.name;
    EXPECT_EQ(read_file(received).size(), 391u) << c.name;
  }
}

TEST_F(FontloomBinaryTest, CommandThatFailsIsReportedAndWaitedFor) {
  // Four ways to fail: a bad status after a wait, a redirection the shell cannot do, no command at
  // all, and death by a signal. The last one reads all its input first, so that the send succeeds
  // and only the command's end is a failure.
  struct Case {
    std::string command;
    std::string err_start;
    double at_least_seconds;
  } cases[] = {
      {"|sleep 1; exit 2",
       "fontloom: PRN: |sleep 1; exit 2: command exited with status 2\n", 0.9},
      {"|cat > /missing/dir/x", "fontloom: PRN: |cat > /missing/dir/x: ", 0},
      {"|", "fontloom: PRN: |: empty command\n", 0},
      {"|cat >/dev/null; kill -TERM $$",
       "fontloom: PRN: |cat >/dev/null; kill -TERM $$: command killed by "
       "signal SIGTERM\n",
       0},
  };
  for (const Case& c : cases) {
    Piped run = run_piped("maaqqq", {{"DEVICE_LPT1", c.command}});
    EXPECT_EQ(run.status, 1) << c.command;
    EXPECT_NE(run.err.find(c.err_start), std::string::npos) << run.err;
    EXPECT_TRUE(run.err.ends_with("\n")) << run.err;
    EXPECT_GE(run.seconds, c.at_least_seconds) << c.command;
  }
  // A command that has ended takes no more: the send fails, not
  // acknowledged, even while something it left behind holds the pipe open
  // (and reads nothing). The keys come once it has ended.
  std::string pid_file = temp_path("pid");
  std::string pid = "|echo $$ > '" + pid_file + "'; ";
  // The holder lasts until the test's folder goes, so that a wait for the
  // pipe's end would never end.
  std::string holder = "exec 3<&0; { " +
                       printer_testing::shell_wait_for(temp_path("never")) +
                       "} <&3 >/dev/null 2>&1 & exit 4";
  // A shell without job control gives a background command /dev/null as its input, so the holder
  // gets the pipe through descriptor 3. Its output goes to /dev/null, lest it hold fontloom's
  // output open. While it lasts a write to the pipe can succeed, as a reader is left; only the
  // command's own end tells that the bytes are lost. In the first case no reader is left, and the
  // write itself fails.
  for (std::string command : {pid + "exit 4", pid + holder}) {
    unlink(pid_file.c_str());
    printer_testing::RunningProgram running(
        fontloom_program({{"DEVICE_LPT1", command}}), {.input = ""});
    ASSERT_TRUE(command_ended(pid_file)) << command;
    running.write_input("maaq");
    Piped ended = running.wait_for_end();
    EXPECT_EQ(ended.status, 1) << command;
    EXPECT_NE(ended.out.find("Error sending to device/file"), std::string::npos)
        << command;
    EXPECT_EQ(ended.out.find("Acknowledged"), std::string::npos) << command;
    EXPECT_NE(ended.err.find("command exited with status 4"), std::string::npos)
        << ended.err;
  }
}

// An ignored SIGCHLD is passed on through exec, and the system then clears ended children away by
// itself: waitpid finds no child, and the exit status is gone. A run started so must still wait
// for its command and learn its status.
TEST_F(FontloomBinaryTest, InheritedIgnoredChildSignalLosesNoCommand) {
  std::string received = temp_path("received");
  PipeOptions ignored;
  ignored.child_signal_ignored = true;
  Piped run = run_piped(
      "maaqqq", {{"DEVICE_LPT1", "|sleep 0.3; cat > '" + received + "'"}}, {},
      false, ignored);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_file(received), kSelectionAA);  // waited for
  Piped failing = run_piped("maaqqq", {{"DEVICE_LPT1", "|sleep 1; exit 2"}}, {},
                            false, ignored);
  EXPECT_EQ(failing.status, 1);
  EXPECT_EQ(failing.err,
            "fontloom: PRN: |sleep 1; exit 2: command exited with status 2\n");
}

TEST_F(FontloomBinaryTest, InterruptedAndShortCallsChangeNothing) {
  // Each call of these kinds in turn interrupted (while there are that
  // many), or every write short: the screen, and what the command
  // receives, are what they are without.
  std::string received = temp_path("received");
  Environment environment{{"DEVICE_LPT1", "|cat > '" + received + "'"}};
  const std::string keys = "maaqq";
  // The run without faults is the yardstick. It is held to the known bytes first, lest two equally
  // wrong runs agree.
  Piped plain = run_piped(keys, environment);
  ASSERT_EQ(plain.status, 0);
  std::string printed = read_file(received);
  ASSERT_EQ(printed, kSelectionAA);
  // Nineteen rules: one for short writes, and six calls times their first three uses, such as
  // read:2:EINTR. The inner brackets make a std::string before call is joined to it, since a const
  // char* cannot be added to a literal.
  std::vector<std::string> rules = {"write:1+:short"};
  for (const char* call : {"read", "write", "poll", "close", "waitpid", "open"})
    for (int nth = 1; nth <= 3; ++nth)
      rules.push_back(call + (":" + std::to_string(nth)) + ":EINTR");
  for (const std::string& rule : rules) {
    unlink(received.c_str());
    Piped run = run_piped(keys, environment, {}, false, {.faults = rule});
    EXPECT_EQ(run.status, 0) << rule;
    EXPECT_EQ(run.err, "") << rule;
    EXPECT_EQ(run.out, plain.out) << rule;
    EXPECT_EQ(read_file(received), printed) << rule;
  }
}

TEST_F(FontloomBinaryTest, FifoWithoutAReaderFailsAtOnce) {
  std::string fifo = temp_path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  Piped bound = run_piped("tq", {{"DEVICE_LPT1", fifo}});
  EXPECT_EQ(bound.status, 1);
  // A wait would be for ever, a reader that never comes: the harness's
  // deadline fails it.
  EXPECT_NE(
      bound.out.find(kTopPrompt + kStatusRow + "Error sending to device/file"),
      std::string::npos);
  // An open that does not wait fails with ENXIO here, whose own text, No such device or address,
  // would not tell the user what is wrong; so a FIFO without a reader has its own words.
  EXPECT_EQ(bound.err, "fontloom: PRN: " + fifo + ": no reader on the FIFO\n");

  Piped typed = run_piped("mpv" + fifo + "\rqaaqqq", with_printer());
  EXPECT_EQ(typed.status, 1);
  EXPECT_NE(typed.out.find("Error Opening Device/File defaulting to device "
                           "PRN\r\n"),
            std::string::npos);
  EXPECT_EQ(typed.err, "fontloom: " + fifo + ": no reader on the FIFO\n");
  EXPECT_EQ(read_file(printer_), kSelectionAA);
}

TEST_F(FontloomBinaryTest, NetworkPrinterAsBindingAndAsTypedName) {
  FakePrinter bound(PrinterBehaviour::kReadAll);
  ASSERT_TRUE(bound.ready());
  Piped run = run_piped("maaq", {{"DEVICE_LPT1", bound.binding()}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(bound.received(), kSelectionAA);

  FakePrinter typed(PrinterBehaviour::kReadAll);
  ASSERT_TRUE(typed.ready());
  Piped switched = run_piped(
      "mpvsocket://localhost:" + typed.port() + "\rqbeqqq", with_printer());
  EXPECT_EQ(switched.status, 0);
  EXPECT_EQ(switched.err, "");
  EXPECT_NE(switched.out.find("Device/File Opened"), std::string::npos);
  EXPECT_EQ(typed.received(), kSelectionBE);
  EXPECT_EQ(read_file(printer_), "");
}

TEST_F(FontloomBinaryTest, NoPrinterAtAllSaysWhatToFix) {
  const std::string how_to_bind =
      "fontloom: no printer at /dev/lp0; bind one with DEVICE_LPT1=PATH, -o "
      "PATH or -o socket://HOST (see fontloom(1))\n";
  // The printer's open made to fail, with the screen (after it is gone)
  // and without (after the failure's line).
  struct Case {
    std::vector<std::string> args;
    Environment environment;
    std::string error;
    std::string failure;  // the line before; none: no printer opened
    // Told where the default path was used unbound and was not there, which ENOENT, ENXIO and
    // ENODEV say. EACCES means that something is there; a DEVICE_LPT1 or an -o means that the user
    // has chosen already, and the failure's line is enough.
    bool told;
  } cases[] = {
      {{}, {}, "ENOENT", "PRN: /dev/lp0: No such file or directory", true},
      {{"-s", "a:a"},
       {},
       "ENXIO",
       "PRN: /dev/lp0: No such device or address",
       true},
      {{"-s", "a:a"}, {}, "ENODEV", "PRN: /dev/lp0: No such device", true},
      {{"-s", "a:a"}, {}, "EACCES", "PRN: /dev/lp0: Permission denied", false},
      {{"-s", "a:a"},
       with_printer(),
       "ENOENT",
       "PRN: " + printer_ + ": No such file or directory",
       false},
      {{"-o", "prn", "-s", "a:a"},
       {},
       "ENOENT",
       "PRN: /dev/lp0: No such file or directory",
       false},
  };
  for (const Case& c : cases) {
    Piped run = run_piped("tq", c.environment, c.args, false,
                          {.faults = "open:1+:" + c.error});
    std::string shown = printer_testing::shown_arguments(c.args) + c.error;
    EXPECT_EQ(run.status, 1) << shown;
    EXPECT_EQ(run.err,
              "fontloom: " + c.failure + "\n" + (c.told ? how_to_bind : ""))
        << shown;
  }
}

TEST_F(FontloomBinaryTest, KeySequencesOnATerminalSendNothing) {
  // Six keys, each a sequence that starts with ESC and ends in a letter or a tilde. Read byte by
  // byte, the A of the Up key could select a font and print it.
  const std::string kArrows = "\x1b[A\x1b[B\x1b[C\x1b[D\x1bOS\x1b[4~";
  PtySession session(fontloom_program(with_printer()));
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.wait_for(kTopPrompt));
  session.type("\x1bOQ");  // F2 at the banner: rejected, not a quit
  ASSERT_TRUE(session.wait_for(kStatusRow + "Invalid selection"));
  session.type("m");
  ASSERT_TRUE(session.wait_for(kMenuLoopPrompt));
  for (const char* menu : {"a", "b", "p"}) {
    session.type(menu);
    ASSERT_TRUE(session.wait_for(menu[0] == 'p' ? kMenuPPrompt : kMenuAPrompt));
    // Cuts the string at each ESC: the first piece runs from 0 up to 3, ESC [ A, and the last to
    // the end of the string. Each is typed alone and its refusal awaited before the next.
    for (std::size_t i = 0; i < kArrows.size();) {
      std::size_t next = kArrows.find('\x1b', i + 1);
      if (next == std::string::npos) next = kArrows.size();
      session.type(kArrows.substr(i, next - i));
      // The ESC is left out of the message, or showing it could move the cursor of the terminal
      // the test runs on.
      ASSERT_TRUE(session.wait_for("Invalid selection, try again\r\n"))
          << menu << " " << kArrows.substr(i + 1, next - i - 1);
      i = next;
    }
    session.type("q");
    ASSERT_TRUE(session.wait_for(kMenuLoopPrompt));
  }
  // memo, Up, .pcl at V names memo.pcl.
  std::string memo = temp_path("memo");
  session.type("pv" + memo + "\x1b[A.pcl\r");
  ASSERT_TRUE(session.wait_for("Device/File Opened"));
  session.type("s");
  ASSERT_TRUE(session.wait_for(kAckOnTerminal));
  // Enter right after ESC O ends the value: the sequence it cut short is
  // refused, the Enter is a key of its own.
  session.type("a66\x1bO\r");
  ASSERT_TRUE(session.wait_for(kAckOnTerminal));
  session.type("qqq");
  EXPECT_EQ(session.wait_for_end(), 0);
  // What was sent after V went to memo.pcl, so an empty printer file shows that no sequence typed
  // in the three menus has sent a byte.
  EXPECT_EQ(read_file(printer_), "");
  EXPECT_EQ(read_file(memo + ".pcl"),
            "\x1b"
            "E\x1b&l66P");
}

TEST_F(FontloomBinaryTest, BackspaceRemovesOneCharacterOfTheLocale) {
  // What DEL (0x7f) takes away depends on the locale. c3 a9 is one character in UTF-8, so both
  // bytes go and 5 is left; in C each byte is one, so c3 stays and is sent. Stray bytes count one
  // each even in UTF-8: after 80 81 one DEL takes 81 and leaves 80, and after a lone a9 the 5
  // before it survives.
  struct Case {
    const char* lang;
    std::string typed;
    std::string sent;
  } cases[] = {
      {"C.UTF-8",
       "a1\x80\x81\x7f"
       "2\r",
       "\x1b&l1\x80"
       "2P"},
      {"C.UTF-8", "b5\xa9\x7f\r", "\x1b&l5F"},
      {"C.UTF-8", "b5\xc3\xa9\x7f\r", "\x1b&l5F"},
      {"C",
       "a1\x80\x81\x7f"
       "2\r",
       "\x1b&l1\x80"
       "2P"},
      {"C", "b5\xa9\x7f\r", "\x1b&l5F"},
      {"C", "b5\xc3\xa9\x7f\r",
       "\x1b&l5\xc3"
       "F"},
  };
  for (const Case& c : cases) {
    write_file(printer_, "");
    PtySession session(fontloom_program(with_printer({{"LANG", c.lang}})));
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for(kTopPrompt));
    session.type("mp");
    ASSERT_TRUE(session.wait_for(kMenuPPrompt));
    session.type(c.typed);
    ASSERT_TRUE(session.wait_for(kAckOnTerminal)) << c.lang;
    session.type("qqq");
    EXPECT_EQ(session.wait_for_end(), 0);
    EXPECT_EQ(read_file(printer_), c.sent) << c.lang << " " << c.typed;
  }
}

TEST_F(FontloomBinaryTest, LongValueLeavesNoTraceBelowTheStatusRow) {
  PtySession session(fontloom_program(with_printer()));
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.wait_for(kTopPrompt));
  session.type("mp");
  ASSERT_TRUE(session.wait_for(kMenuPPrompt));
  session.type("a" + std::string(150, '6') + "\r");
  ASSERT_TRUE(session.wait_for(kAckOnTerminal));
  session.type("qqq");
  EXPECT_EQ(session.wait_for_end(), 0);
  EXPECT_EQ(read_file(printer_), "\x1b&l" + std::string(150, '6') + "P");
  // The screen as it stood before the quit: menu P, after the value.
  std::string screen = session.screen();
  std::size_t quit = screen.rfind(kMenuLoopPrompt);
  ASSERT_NE(quit, std::string::npos);
  // The inner search finds the last title of menu P, the outer one the clear before it. From there
  // to the next clear is one whole screen, which the model can replay from blank.
  std::size_t menu_p = screen.rfind("\x1b[2J", screen.rfind("**MENU P**"));
  ScreenModel model;
  model.feed(
      screen.substr(menu_p, screen.find("\x1b[2J", menu_p + 1) - menu_p));
  EXPECT_EQ(model.row_text(1).substr(0, 10), "**MENU P**");
  EXPECT_EQ(model.row_text(13), "Select A through V, <Q>uit.");
  // The prompt's 31 characters and the 150 digits make 181, which is three rows of an 80-column
  // screen from row 14 down. Rows 14 to 16 could thus hold leftovers, and row 17 is looked at
  // besides.
  for (int row = 14; row <= 17; ++row)
    EXPECT_EQ(model.row_text(row), "") << "row " << row;
}

TEST_F(FontloomBinaryTest, ResumeAfterAStopDrawsTheScreenAgain) {
  // In menu A after a selection; in menu P after more reports than the
  // screen is kept for, with a value half typed; and in menu P after more
  // typing and rubbing out than that.
  struct Case {
    const char* name;
    std::string keys, prompt, typed_after;
    std::string printed;
    std::string status_row;  // row 14 as drawn again
  } cases[] = {
      {"menu A", "mac", kMenuAPrompt + kAckOnTerminal, "",
       "\x1b&l1O\x1b(8U\x1b(s0p16.66h8.5v0s-1b0T", ""},
      {"menu P, many reports", "mp", "", "3\r", "\x1b&l123P",
       "Enter a value for Page Length >12"},
      {"menu P, long editing", "mpa", "", "\r", "\x1b&labcP",
       "Enter a value for Page Length >abc"},
  };
  // Enter on an empty value sends nothing, so these 300 rounds add to the screen's output but not
  // to the print. The 12 is then left half typed.
  for (int i = 0; i < 300; ++i) cases[1].keys += "b\r";  // nothing sent
  cases[1].keys += "a12";
  // Twelve values of 200 characters, each rubbed out whole by Ctrl-U, come to 2400 typed before
  // the abc that is left. What is drawn again must be the value as it stands, not the editing that
  // led to it.
  for (int i = 0; i < 12; ++i) cases[2].keys += std::string(200, 'x') + "\x15";
  cases[2].keys += "abc";
  cases[1].prompt = cases[1].status_row;
  cases[2].prompt = "abc";  // rub-outs stand between it and the prompt
  for (const Case& c : cases) {
    write_file(printer_, "");
    PtySession session(fontloom_program(with_printer()));
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for(kTopPrompt));
    session.type(c.keys);
    ASSERT_TRUE(session.wait_for(c.prompt)) << c.name;
    session.type("\x1a");  // Ctrl-Z
    ASSERT_TRUE(session.wait_until_stopped()) << c.name;
    kill(session.job(), SIGCONT);
    // Without a key: the screen as it was, the cursor where it was.
    std::size_t before = session.screen().size();
    ASSERT_TRUE(
        session.wait_for(c.status_row.empty() ? c.prompt : c.status_row))
        << c.name;
    std::string redrawn = session.screen().substr(before);
    EXPECT_EQ(redrawn.rfind(kCls, 0), 0u) << c.name;
    ScreenModel model;
    model.feed(redrawn);
    // The sixth character of a case's name picks the menu, A or P, so a new case must keep to that
    // form.
    EXPECT_TRUE(model.row_text(1).starts_with(c.name[5] == 'A' ? "**MENU A**"
                                                               : "**MENU P**"))
        << c.name;
    EXPECT_EQ(model.row_text(13),
              c.name[5] == 'A' ? "Select A B C D E  for font, <T>est <Q>uit."
                               : "Select A through V, <Q>uit.")
        << c.name;
    // Finishes what was half typed: 12 and then 3 give 123, which shows that the value itself, and
    // not just its picture, outlived the stop.
    session.type(c.typed_after + "q");
    ASSERT_TRUE(session.wait_for(kMenuLoopPrompt)) << c.name;
    session.type("qq");
    EXPECT_EQ(session.wait_for_end(), 0);
    // Nothing more went to the printer.
    EXPECT_EQ(read_file(printer_), c.printed) << c.name;
  }
}

TEST_F(FontloomBinaryTest, HelpAndVersionOpenNoDevice) {
  std::string never = temp_path("never-created.prn");
  Piped help = run_piped("", {{"DEVICE_LPT1", never}}, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: fontloom", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("DEVICE_"), std::string::npos);
  EXPECT_NE(help.out.find("fontloom(1)"), std::string::npos);
  // Each font with what it selects.
  EXPECT_NE(
      help.out.find("\n  a:e                      A E  ESC &l1O ESC (8U "
                    "ESC (s0p10h12v0s0b3T\n"
                    "      landscape Courier 10 cpi 12 pt upright medium, "
                    "Roman-8\n"),
      std::string::npos)
      << help.out;
  Piped version = run_piped("", {{"DEVICE_LPT1", never}}, {"x", "--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "fontloom " + std::string(kProjectVersion) + "\n");
  // Opening a device bound to a new file creates that file, so its absence shows that neither run
  // opened the printer.
  EXPECT_NE(access(never.c_str(), F_OK), 0);
}

TEST_F(FontloomBinaryTest, OutsideStopAndContinueBringRawModeAndTheScreenBack) {
  PtySession session(fontloom_program(with_printer()));
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.wait_for(kTopPrompt));
  session.type("mp");
  ASSERT_TRUE(session.wait_for(kMenuPPrompt));
  // SIGSTOP cannot be caught: whoever stopped it (a shell, a debugger) may
  // have put the terminal's own settings back meanwhile.
  kill(session.job(), SIGSTOP);
  ASSERT_TRUE(session.wait_until_stopped());
  // Plays the shell that takes the terminal back. The check after it makes sure the settings did
  // change, or finding raw mode later would prove nothing.
  session.restore();
  ASSERT_FALSE(is_raw(session.settings()));
  kill(session.job(), SIGCONT);
  // No key is typed: SIGCONT alone must bring raw mode and the menu back, although the stop gave
  // the program no chance to prepare for it.
  ASSERT_TRUE(session.wait_for(kCls + "**MENU P**"));
  ASSERT_TRUE(session.wait_for(kMenuPPrompt));
  EXPECT_TRUE(is_raw(session.settings()));
  session.type("f");  // a key, not a line: raw mode it is
  ASSERT_TRUE(session.wait_for(kAckOnTerminal));
  session.type("qqq");
  EXPECT_EQ(session.wait_for_end(), 0);
  EXPECT_EQ(read_file(printer_),
            "\x1b"
            "9");
}

}  // namespace
