// A program on a pseudo-terminal, typed at and watched as a user would.
#ifndef TESTING_PTY_SESSION_H_
#define TESTING_PTY_SESSION_H_

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <cstddef>
#include <functional>
#include <string>

#include "testing/program_run.h"

namespace printer_testing {

enum class PtyStart {
  // As a shell starts a job: in a process group of its own in the
  // foreground, under a session leader that waits for it, so that job
  // control signals act as at a shell.
  kAsJob,
  // As the session leader itself, as ssh -t, xterm -e or a tmux pane start
  // it: its end then hangs up the terminal.
  kAsSessionLeader,
};

struct PtyOptions {
  PtyStart start = PtyStart::kAsJob;
  int rows = 24, columns = 80;
  // Its standard output goes to this file instead of the terminal.
  std::string stdout_path{};
  // Changes the terminal's settings before the start (TOSTOP, say).
  std::function<void(termios&)> settings{};
};

// Every wait below ends at a deadline; what did not come then fails the
// test with a message that shows the end of the screen.
class PtySession {
 public:
  using Start = PtyStart;

  explicit PtySession(const Program& program, const PtyOptions& options = {});
  PtySession(const Program& program, Start start);
  // A job still running is killed, and the session leader waited for.
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool started() const { return master_ >= 0 && job_ > 0; }
  // The program's process (and process group).
  pid_t job() const { return job_; }

  // Types keys, reading what the terminal shows meanwhile, so that a
  // program that echoes never blocks on its output while we block on its
  // input. False (and a failure) when it takes no more keys.
  bool type(const std::string& keys, double seconds = 30);
  // Reads until the screen holds text after the mark, then moves the mark
  // past it. Fails at the deadline, or at once once the terminal has no
  // writers left.
  ::testing::AssertionResult wait_for(const std::string& text,
                                      double seconds = 30);
  // Reads the terminal's output until every writer is gone (the master
  // reads EIO), then waits for the end: the job's exit status, or 128 + its
  // signal; -1 (and a failure) at the deadline.
  int wait_for_end(double seconds = 30);
  // Once ended: the signal that ended the job, or 0 when it exited (with
  // 128 + N too), which wait_for_end's status cannot tell apart.
  int end_signal() const { return end_signal_; }
  // Closes the master side: the kernel hangs the terminal up.
  void hang_up();
  // New rows and columns; the kernel sends SIGWINCH to the foreground job.
  void resize(int rows, int columns);

  // The job's state letter from /proc: S sleeping, T stopped, R running.
  char state_letter() const;
  // True once the job is stopped; false (and a failure) at the deadline.
  bool wait_until_stopped(double seconds = 30) const;

  // The terminal's settings before the start, and now.
  const termios& before() const { return before_; }
  termios settings() const;
  // Puts back the settings of before the start.
  void restore();

  // Everything read from the terminal so far.
  const std::string& screen() const { return screen_; }
  std::size_t mark() const { return mark_; }

 private:
  // Appends what the master has to the screen, waiting up to milliseconds
  // for it; false once the master reads EIO (or end of file).
  bool read_some(int milliseconds);

  int master_ = -1;
  pid_t leader_ = -1;
  pid_t job_ = -1;
  int leader_pidfd_ = -1;
  bool waited_ = false;
  bool writers_gone_ = false;
  int status_ = -1;
  int end_signal_ = 0;
  // The session leader's report of the job's wait(2) status, read at the
  // end; -1 when the job is the leader itself.
  int status_report_ = -1;
  termios before_{};
  std::string screen_;
  std::size_t mark_ = 0;
};

// The same terminal settings, field by field.
bool same_settings(const termios& a, const termios& b);

// A serial port's stand-in for a program to print to: a pseudo-terminal,
// raw, whose slave (path) is the port and whose master the test reads.
class PtyPort {
 public:
  PtyPort();
  ~PtyPort();
  PtyPort(const PtyPort&) = delete;
  PtyPort& operator=(const PtyPort&) = delete;

  bool ready() const { return slave_ >= 0; }
  const std::string& path() const { return path_; }
  // What has arrived so far, without waiting for more.
  std::string received();

 private:
  int master_ = -1;
  int slave_ = -1;  // held open, so that a program's close hangs nothing up
  std::string path_;
};

}  // namespace printer_testing

#endif  // TESTING_PTY_SESSION_H_
