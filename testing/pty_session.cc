#include "testing/pty_session.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>

#include "testing/exec_image.h"

namespace printer_testing {
namespace {

using internal::Clock;
using internal::printable;

// Closes every descriptor from 3 up but keep and keep_too: a session
// leader that never execs must hold nothing of the tests' (a connection,
// a pipe), or their other ends would never see them closed.
void close_all_but(int keep, int keep_too) {
  int low = std::min(keep, keep_too), high = std::max(keep, keep_too);
  auto close_from_to = [](int first, int last) {
    if (first <= last)
      close_range(static_cast<unsigned>(first), static_cast<unsigned>(last), 0);
  };
  close_from_to(3, low - 1);
  close_from_to(low + 1, high - 1);
  close_from_to(high + 1, ~0U >> 1);
}

// In the child, after fork: the terminal (or the file for stdout) as the
// standard descriptors, nothing else open across the exec.
void exec_on_terminal(const internal::ExecImage& image, int terminal,
                      const char* stdout_path) {
  signal(SIGPIPE, SIG_DFL);
  if (dup2(terminal, 0) < 0 || dup2(terminal, 1) < 0 || dup2(terminal, 2) < 0)
    _exit(127);
  if (stdout_path != nullptr) {
    int out = open(stdout_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || dup2(out, 1) < 0) {
      internal::report_start_failure(2, "standard output");
      _exit(127);
    }
  }
  close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  image.exec();
  internal::report_start_failure(2, "execve");
  _exit(127);
}

// The session leader's job, for its SIGHUP handler.
volatile sig_atomic_t leaders_job = 0;

// As a shell does at a hang-up: the job is hung up too.
void hang_up_the_job(int) {
  if (leaders_job > 0) kill(-static_cast<pid_t>(leaders_job), SIGHUP);
}

}  // namespace

PtySession::PtySession(const Program& program, Start start)
    : PtySession(program, PtyOptions{.start = start}) {}

PtySession::PtySession(const Program& program, const PtyOptions& options) {
  internal::ExecImage image(program);
  const char* stdout_path =
      options.stdout_path.empty() ? nullptr : options.stdout_path.c_str();
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
    ADD_FAILURE() << "openpty: " << strerror(errno);
    master_ = -1;
    return;
  }
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  if (options.settings) {
    termios changed{};
    tcgetattr(slave, &changed);
    options.settings(changed);
    tcsetattr(slave, TCSANOW, &changed);
  }
  tcgetattr(master_, &before_);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << strerror(errno);
    close(slave);
    return;
  }
  bool as_job = options.start == Start::kAsJob;
  leader_ = fork();
  if (leader_ == 0) {
    // Only async-signal-safe calls from here on.
    internal::start_with_default_signals();
    close(master_);
    if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) _exit(127);
    if (!as_job) exec_on_terminal(image, slave, stdout_path);
    close_all_but(slave, report[1]);
    // A shell's own stance: it moves the terminal to the job without being
    // stopped for it, and a hang-up, which the kernel sends the session
    // leader alone, it hands on to the job and lives on to tell how the
    // job ended.
    signal(SIGTTOU, SIG_IGN);
    struct sigaction hang_up {};
    hang_up.sa_handler = hang_up_the_job;
    hang_up.sa_flags = SA_RESTART;
    sigemptyset(&hang_up.sa_mask);
    sigaction(SIGHUP, &hang_up, nullptr);
    pid_t job = fork();
    if (job == 0) {
      signal(SIGHUP, SIG_DFL);
      setpgid(0, 0);
      tcsetpgrp(slave, getpid());
      signal(SIGTTOU, SIG_DFL);
      exec_on_terminal(image, slave, stdout_path);
    }
    setpgid(job, job);
    leaders_job = job;
    tcsetpgrp(slave, job);
    close(slave);
    if (write(report[1], &job, sizeof job) != sizeof job) _exit(125);
    int status = 0;
    while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
    }
    // Its exit status says 128 + N for a job that died by signal N and
    // for one that exited so: the whole status tells them apart.
    if (write(report[1], &status, sizeof status) != sizeof status) _exit(125);
    _exit(exit_status_of(status));
  }
  int fork_error = errno;
  close(slave);
  close(report[1]);
  if (leader_ < 0) {
    ADD_FAILURE() << "fork: " << strerror(fork_error);
    close(report[0]);
    return;
  }
  leader_pidfd_ = internal::open_pidfd(leader_);
  if (as_job) {
    if (read(report[0], &job_, sizeof job_) != sizeof job_) job_ = -1;
    status_report_ = report[0];
  } else {
    job_ = leader_;
    close(report[0]);
  }
  fcntl(master_, F_SETFL, O_NONBLOCK);
  if (job_ <= 0) ADD_FAILURE() << "the job did not start";
}

PtySession::~PtySession() {
  if (leader_ > 0 && !waited_) {
    if (job_ > 0) kill(-job_, SIGKILL);
    hang_up();
    if (!internal::wait_until(leader_, leader_pidfd_,
                              internal::deadline_after(30))) {
      kill(leader_, SIGKILL);
      waitpid(leader_, nullptr, 0);
    }
  }
  if (master_ >= 0) close(master_);
  if (leader_pidfd_ >= 0) close(leader_pidfd_);
  if (status_report_ >= 0) close(status_report_);
}

bool PtySession::read_some(int milliseconds) {
  if (master_ < 0 || writers_gone_) return false;
  pollfd ready{master_, POLLIN, 0};
  if (poll(&ready, 1, milliseconds) <= 0) return true;
  char buffer[4096];
  ssize_t got = read(master_, buffer, sizeof buffer);
  if (got > 0) {
    screen_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return true;
  writers_gone_ = true;  // EIO: the slave side has no one left
  return false;
}

bool PtySession::type(const std::string& keys, double seconds) {
  auto deadline = internal::deadline_after(seconds);
  std::string_view rest = keys;
  while (!rest.empty()) {
    if (master_ < 0 || writers_gone_) {
      ADD_FAILURE() << "could not type " << printable(std::string(rest))
                    << ": the terminal is "
                    << (master_ < 0 ? "hung up" : "closed by all its users");
      return false;
    }
    ssize_t written = write(master_, rest.data(), rest.size());
    if (written > 0) {
      rest.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno != EAGAIN && errno != EINTR) {
      ADD_FAILURE() << "could not type " << printable(std::string(rest)) << ": "
                    << strerror(errno);
      return false;
    }
    if (Clock::now() >= deadline) {
      ADD_FAILURE() << "the terminal took no more keys within " << seconds
                    << " seconds; " << rest.size()
                    << " bytes left to type; the screen ends "
                    << printable(screen_);
      return false;
    }
    // Its input is full: take its output, which may be what it waits on.
    pollfd ready{master_, POLLIN | POLLOUT, 0};
    poll(&ready, 1, internal::milliseconds_until(deadline));
    if (ready.revents & POLLIN) read_some(0);
  }
  return true;
}

::testing::AssertionResult PtySession::wait_for(const std::string& text,
                                                double seconds) {
  auto deadline = internal::deadline_after(seconds);
  for (;;) {
    std::size_t found = screen_.find(text, mark_);
    if (found != std::string::npos) {
      mark_ = found + text.size();
      return ::testing::AssertionSuccess();
    }
    if (master_ < 0 || writers_gone_) {
      return ::testing::AssertionFailure()
             << "the terminal closed without showing " << printable(text)
             << "; after the mark it shows "
             << printable(screen_.substr(mark_));
    }
    if (Clock::now() >= deadline) {
      return ::testing::AssertionFailure()
             << "the terminal did not show " << printable(text) << " within "
             << seconds << " seconds; after the mark it shows "
             << printable(screen_.substr(mark_));
    }
    read_some(internal::milliseconds_until(deadline));
  }
}

int PtySession::wait_for_end(double seconds) {
  if (waited_) return status_;
  if (leader_ <= 0) return -1;
  auto deadline = internal::deadline_after(seconds);
  // First everything it wrote: the exit comes before the terminal has
  // handed on its last bytes, and a command it started may write on.
  while (master_ >= 0 && !writers_gone_) {
    if (Clock::now() >= deadline) {
      ADD_FAILURE() << "the terminal still had a writer after " << seconds
                    << " seconds (the job is " << state_letter()
                    << "); the screen ends " << printable(screen_);
      return -1;
    }
    read_some(internal::milliseconds_until(deadline));
  }
  std::optional<int> status =
      internal::wait_until(leader_, leader_pidfd_, deadline);
  if (!status) {
    ADD_FAILURE() << "the job did not end within " << seconds
                  << " seconds (it is " << state_letter()
                  << "); the screen ends " << printable(screen_);
    return -1;
  }
  waited_ = true;
  // As a job, the session leader's exit status is the job's, signals too.
  status_ = exit_status_of(*status);
  int job_status = *status;
  // The leader has ended: its report is there whole, or never came.
  if (status_report_ >= 0 &&
      read(status_report_, &job_status, sizeof job_status) != sizeof job_status)
    job_status = *status;
  end_signal_ = WIFSIGNALED(job_status) ? WTERMSIG(job_status) : 0;
  return status_;
}

void PtySession::hang_up() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

void PtySession::resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (ioctl(master_, TIOCSWINSZ, &size) != 0)
    ADD_FAILURE() << "TIOCSWINSZ: " << strerror(errno);
}

char PtySession::state_letter() const { return process_state(job_); }

bool PtySession::wait_until_stopped(double seconds) const {
  if (wait_for_process_state(job_, "T", seconds)) return true;
  ADD_FAILURE() << "the job did not stop within " << seconds
                << " seconds; it is " << state_letter();
  return false;
}

termios PtySession::settings() const {
  termios now{};
  if (master_ >= 0) tcgetattr(master_, &now);
  return now;
}

void PtySession::restore() { tcsetattr(master_, TCSANOW, &before_); }

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

PtyPort::PtyPort() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
  path_ = ptsname(master_);
  // Raw: what the port is sent arrives unchanged.
  int slave = open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios raw{};
  if (slave < 0 || tcgetattr(slave, &raw) != 0) {
    if (slave >= 0) close(slave);
    return;
  }
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  slave_ = slave;
}

PtyPort::~PtyPort() {
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

std::string PtyPort::received() {
  std::string bytes;
  char buffer[4096];
  pollfd readable{master_, POLLIN, 0};
  while (poll(&readable, 1, 0) == 1 && (readable.revents & POLLIN) != 0) {
    ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

}  // namespace printer_testing
