/*
 * Runs small shell scripts on a pseudo-terminal and checks what PtySession reports of them: the
 * screen, the way they ended, the job's state and the terminal's settings. Tests that act on a
 * running script first wait for the "ready" it prints once it is set up; keys or signals sent
 * sooner could reach a shell that has not yet set its trap or terminal modes. Where the kind of
 * start could change the result, a test loops over both kinds.
 */
#include "testing/pty_session.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "testing/files.h"

namespace printer_testing {
namespace {

// In a script, $$ is the shell's own process, which is the session's job. A command started with
// exec takes over that process, so signals to the job then reach the command itself.
Program shell(const std::string& script) {
  return Program{.binary = "/bin/sh", .arguments = {"-c", script}};
}

const PtyStart kStarts[] = {PtyStart::kAsJob, PtyStart::kAsSessionLeader};

// Added to failure messages inside the loops over kStarts, which would otherwise not tell which
// round failed.
const char* name_of(PtyStart start) {
  return start == PtyStart::kAsJob ? "as a job" : "as the session leader";
}

TEST(PtySessionTest, EndComesAfterEveryByteTheTerminalShowed) {
  // Far more than the terminal holds, written just before the exit: the
  // exit is seen before the last of it has been read.
  const std::string script =
      "head -c 300000 /dev/zero | tr '\\0' x; printf END; exit 7";
  for (PtyStart start : kStarts) {
    PtySession session(shell(script), start);
    ASSERT_TRUE(session.started());
    EXPECT_EQ(session.wait_for_end(), 7) << name_of(start);
    // 300000 times x and the three letters of END. The script writes no newline, so the terminal
    // adds no CR and the count is exact.
    EXPECT_EQ(session.screen().size(), 300003u) << name_of(start);
    EXPECT_TRUE(session.screen().ends_with("xxEND")) << name_of(start);
  }
}

TEST(PtySessionTest, WhatItStartsWritesNoFileOverTheLimit) {
  for (PtyStart start : kStarts) {
    // "Max", "file" and "size" are awk's first three fields, so $4 and $5 are the soft and the
    // hard limit. Both have to be lowered: a program may raise its soft limit as far as the hard
    // one.
    PtySession session(
        shell("awk '/^Max file size/ {print $4, $5}' /proc/self/limits"),
        start);
    ASSERT_TRUE(session.started());
    EXPECT_EQ(session.wait_for_end(), 0) << name_of(start);
    EXPECT_EQ(session.screen(), std::to_string(kFileSizeLimit) + " " +
                                    std::to_string(kFileSizeLimit) + "\r\n")
        << name_of(start);
  }
}

TEST(PtySessionTest, EndWaitsForACommandThatStillWrites) {
  TemporaryFolder folder;
  std::string done = folder.path("done");
  // The shell ends at once; what it left in the background (immune to
  // the hang-up that comes with the end) writes on.
  for (PtyStart start : kStarts) {
    // A file left by the round before would satisfy the check below even if this round's
    // background command never got that far.
    unlink(done.c_str());
    PtySession session(shell("trap '' HUP; (sleep 0.3; echo late; touch '" +
                             done + "') & exit 0"),
                       start);
    ASSERT_TRUE(session.started());
    // The status is the shell's, though the wait lasts until the background command lets go of the
    // terminal. Its touch comes last, while it still holds the terminal, so the file is there once
    // the wait returns.
    EXPECT_EQ(session.wait_for_end(), 0) << name_of(start);
    EXPECT_TRUE(exists(done)) << name_of(start);
    EXPECT_TRUE(session.screen().ends_with("late\r\n")) << name_of(start);
  }
}

TEST(PtySessionTest, EndIsTheExitStatusOrTheSignal) {
  struct Case {
    std::string script;
    // For a shell ended by a signal, 128 plus its number: 143 for SIGTERM (15), 137 for SIGKILL
    // (9).
    int status;
  } cases[] = {
      {"exit 0", 0},
      {"exit 42", 42},
      {"kill -TERM $$", 128 + SIGTERM},
      {"kill -KILL $$", 128 + SIGKILL},
  };
  for (PtyStart start : kStarts) {
    for (const Case& c : cases) {
      PtySession session(shell(c.script), start);
      ASSERT_TRUE(session.started());
      EXPECT_EQ(session.wait_for_end(), c.status)
          << c.script << " " << name_of(start);
      // The system hands out a process's status only once, so the second call must answer from
      // what the first one kept.
      EXPECT_EQ(session.wait_for_end(), c.status);  // asked again
    }
  }
}

TEST(PtySessionTest, JobIsInTheForegroundOfItsTerminal) {
  TemporaryFolder folder;
  std::string stat = folder.path("stat");
  for (PtyStart start : kStarts) {
    // The shell replaces $$ before cat runs, so the fields are the job's own. They go to a file,
    // which keeps the terminal out of the parsing.
    PtySession session(shell("cat /proc/$$/stat > '" + stat + "'"), start);
    ASSERT_TRUE(session.started());
    ASSERT_EQ(session.wait_for_end(), 0);
    ProcessStat job = parse_process_stat(read_file(stat));
    long parent = job.parent, group = job.group, leader = job.session,
         terminal = job.terminal, foreground = job.foreground;
    EXPECT_EQ(group, session.job()) << name_of(start);
    EXPECT_EQ(foreground, group) << name_of(start);
    // In /proc/PID/stat a terminal of 0 means that the process has no controlling terminal.
    EXPECT_NE(terminal, 0) << name_of(start);
    if (start == PtyStart::kAsJob) {
      EXPECT_EQ(leader, parent);  // the leader waits for it
      EXPECT_NE(leader, session.job());
    } else {
      EXPECT_EQ(leader, session.job());
      // With no leader in between, the program is the test process's own child.
      EXPECT_EQ(parent, getpid());
    }
  }
}

TEST(PtySessionTest, WaitForLooksAfterTheMark) {
  PtySession session(
      shell("echo ready; while read line; do echo \"got $line\"; done"));
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.wait_for("ready\r\n"));
  ASSERT_TRUE(session.type("one\n"));
  // The terminal echoes the typed "one" before the shell answers, so only "got one" proves that
  // the line was read.
  ASSERT_TRUE(session.wait_for("got one"));
  std::size_t mark = session.mark();
  // The mark stands just past the match: the 7 characters before it are the text waited for.
  EXPECT_EQ(session.screen().substr(mark - 7, 7), "got one");
  ASSERT_TRUE(session.type("two\n"));
  ASSERT_TRUE(session.wait_for("got two"));
  // "got one" stands before the mark now: not found again.
  ::testing::AssertionResult again = session.wait_for("got one", 0.5);
  EXPECT_FALSE(again);
  EXPECT_NE(std::string(again.message()).find("did not show \"got one\""),
            std::string::npos)
      << again.message();
  // Typed at the start of a line, Ctrl-D makes the shell's read fail, which ends the loop and with
  // it the script.
  ASSERT_TRUE(session.type("\x04"));  // end of file
  EXPECT_EQ(session.wait_for_end(), 0);
  // Once every writer is gone, a wait ends at once.
  ::testing::AssertionResult closed = session.wait_for("never", 600);
  EXPECT_FALSE(closed);
  EXPECT_NE(std::string(closed.message()).find("terminal closed"),
            std::string::npos)
      << closed.message();
}

TEST(PtySessionTest, TypingMuchIntoAProgramThatWritesBackNeverBlocks) {
  // cat gives back what is typed: far more than the terminal's buffers
  // hold unless the screen is read meanwhile. (Without the terminal's
  // echo, which the kernel drops rather than wait when its output is
  // full.)
  std::string lines;
  // 2000 lines of 61 bytes, 122000 in all. Each line stays well under the 4096 bytes that the
  // terminal's line editing takes for one line.
  for (int i = 0; i < 2000; ++i)
    lines += std::string(60, static_cast<char>('a' + i % 26)) + "\n";
  PtySession session(shell("stty -echo; echo ready; exec cat"));
  ASSERT_TRUE(session.started());
  // The line end is waited for too, so that the mark stands right before cat's first byte. The
  // size counted from it below is then 122000 bytes and 2000 added CRs, 124000.
  ASSERT_TRUE(session.wait_for("ready\r\n"));
  ASSERT_TRUE(session.type(lines));
  ASSERT_TRUE(session.type("\x04"));
  EXPECT_EQ(session.wait_for_end(), 0);
  // Each line with the terminal's CR before its LF.
  EXPECT_EQ(session.screen().size() - session.mark(), lines.size() + 2000);
}

TEST(PtySessionTest, SettingsAreReadChangedAndRestored) {
  PtySession session(
      shell("stty -echo -icanon min 1; echo ready; read x; echo done"),
      PtyOptions{.settings = [](termios& t) { t.c_lflag |= TOSTOP; }});
  ASSERT_TRUE(session.started());
  // before() already includes the change made by the settings function, so restore() keeps TOSTOP.
  EXPECT_TRUE(session.before().c_lflag & TOSTOP);
  EXPECT_TRUE(session.before().c_lflag & ECHO);
  ASSERT_TRUE(session.wait_for("ready"));
  termios during = session.settings();
  EXPECT_FALSE(during.c_lflag & (ECHO | ICANON));
  EXPECT_FALSE(same_settings(during, session.before()));
  // Done while the shell sits in its read: echo is on again by the time the next key is typed.
  session.restore();
  EXPECT_TRUE(same_settings(session.settings(), session.before()));
  ASSERT_TRUE(session.type("x\n"));
  EXPECT_EQ(session.wait_for_end(), 0);
  // The script itself never prints an x, so this one can only be the terminal's echo.
  EXPECT_NE(session.screen().find("x\r\n"), std::string::npos);  // echoed
}

TEST(PtySessionTest, StandardOutputCanGoToAFile) {
  TemporaryFolder folder;
  std::string out = folder.path("out");
  // tty names the terminal on its standard input, which shows that only standard output was
  // redirected.
  PtySession session(shell("echo to-file; echo to-terminal >&2; tty >&2"),
                     PtyOptions{.stdout_path = out});
  ASSERT_TRUE(session.started());
  EXPECT_EQ(session.wait_for_end(), 0);
  EXPECT_EQ(read_file(out), "to-file\n");
  // rfind from position 0 matches at the start or not at all. The terminal's number differs from
  // run to run, so the comparison stops before it.
  EXPECT_EQ(session.screen().rfind("to-terminal\r\n/dev/pts/", 0), 0u)
      << session.screen();
}

TEST(PtySessionTest, StopsAreSeenAndTheJobGoesOnAfterContinue) {
  struct Case {
    std::string how;
    std::string keys;  // typed, or else SIGSTOP
  } cases[] = {{"Ctrl-Z", "\x1a"}, {"SIGSTOP", ""}};
  for (const Case& c : cases) {
    // Has to start as a job: a session leader started from another session is in an orphaned
    // process group, where Ctrl-Z stops nothing.
    PtySession session(shell("echo ready; read x; echo resumed"));
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for("ready"));
    if (c.keys.empty())
      kill(session.job(), SIGSTOP);
    else
      ASSERT_TRUE(session.type(c.keys));
    // The stop must have happened before SIGCONT is sent, because SIGCONT discards a stop signal
    // that is still pending.
    ASSERT_TRUE(session.wait_until_stopped()) << c.how;
    EXPECT_EQ(session.state_letter(), 'T');
    kill(session.job(), SIGCONT);
    // Ends the read the shell was stopped in, so that it goes on to its last echo.
    ASSERT_TRUE(session.type("\n"));
    ASSERT_TRUE(session.wait_for("resumed")) << c.how;
    EXPECT_EQ(session.wait_for_end(), 0) << c.how;
  }
}

TEST(PtySessionTest, ResizeGivesTheSizeAndSignalsTheForegroundJob) {
  PtySession session(
      // The signal may cut a read short; "end" ends it.
      shell("trap 'echo winched' WINCH; stty size; echo ready; "
            "while :; do read line; [ \"$line\" = end ] && exit; stty size; "
            "done"),
      PtyOptions{.rows = 30, .columns = 100});
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.wait_for("30 100\r\nready"));
  session.resize(50, 132);
  // If the signal did not cut the read short, this empty line ends it; either way the loop goes on
  // to stty size.
  ASSERT_TRUE(session.type("\n"));
  ASSERT_TRUE(session.wait_for("winched"));
  // The wait before moved the mark past "winched", so this finds only a size printed after the
  // trap ran.
  ASSERT_TRUE(session.wait_for("50 132"));
  ASSERT_TRUE(session.type("end\n"));
  EXPECT_EQ(session.wait_for_end(), 0);
}

TEST(PtySessionTest, HangUpReachesTheJob) {
  for (PtyStart start : kStarts) {
    // Not a read, which the hang-up ends by itself: the signal ends it.
    PtySession session(shell("echo ready; exec sleep 600"), start);
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for("ready"));
    session.hang_up();
    // SIGHUP is 1, so 129. The status must still arrive although the master side is closed.
    EXPECT_EQ(session.wait_for_end(), 128 + SIGHUP) << name_of(start);
  }
}

TEST(PtySessionTest, AJobStillRunningIsEndedWithTheSession) {
  // Declared outside the block because the session, whose destructor kills the job, is gone when
  // the job is checked.
  pid_t job;
  {
    PtySession session(shell("echo ready; exec sleep 600"));
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for("ready"));
    job = session.job();
  }
  // 'X' is dead; a job killed but not yet waited for would be a zombie, 'Z'.
  EXPECT_EQ(process_state(job), 'X');
}

TEST(PtySessionTest, AJobThatDoesNotEndFailsAtTheDeadline) {
  PtySession session(shell("echo ready; exec sleep 600"));
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.wait_for("ready"));
  // Starts at 0, so that the -1 below can only come from the call. The macro catches the expected
  // failure, which would otherwise fail this test.
  int status = 0;
  EXPECT_NONFATAL_FAILURE(status = session.wait_for_end(0.5),
                          "the terminal still had a writer after 0.5 seconds");
  EXPECT_EQ(status, -1);
}

}  // namespace
}  // namespace printer_testing
