#include "device_io/child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <utility>

#include "device_io/signals.h"

namespace device_io {
namespace {

int WatchProcess(pid_t process) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, process, 0));
#else
  (void)process;
  return -1;
#endif
}

pid_t WaitFor(pid_t pid, int& status, int options) {
  pid_t waited;
  do {
    waited = waitpid(pid, &status, options);
  } while (waited < 0 && errno == EINTR);
  return waited;
}

// The ends of the pipes a child is started with, as the parent made them.
struct ChildEnds {
  int reader;       // of its input
  int writer;       // ours: closed in the child
  int gate_reader;  // -1 without a gate
  int gate_writer;
};

// Until we let it go: a byte, or the end of the gate (we went first).
void WaitAtGate(int gate) {
  char token = 0;
  ssize_t got;
  do {
    got = read(gate, &token, 1);
  } while (got < 0 && errno == EINTR);
  if (got != 1) _exit(0);
}

// The pipe's read end becomes descriptor 0, without close-on-exec: by
// F_DUPFD into the lowest free descriptor once 0 is closed (what dup2
// does, with one library call fewer to look up at every start of the
// programs), or in place when our own standard input was closed and it
// is 0 already.
bool InputOnZero(int reader) {
  return reader == 0 ? fcntl(0, F_SETFD, 0) == 0
                     : close(0) == 0 && fcntl(reader, F_DUPFD, 0) == 0;
}

[[noreturn]] void StartFailed(const ChildStart& start, int error) {
  if (start.start_failed != nullptr) start.start_failed(start, error);
  _exit(start.exec_failed_status);
}

// In the child, after fork: only what is safe there.
[[noreturn]] void RunChild(const ChildStart& start, const ChildEnds& ends,
                           pid_t parent) {
  // Here and in the parent, so that the group is there whichever runs
  // first, before any signal can be sent to it.
  if (start.own_group) setpgid(0, 0);
  // Our end of its input, and of the gate: a copy of its own would keep
  // either from ever ending, in a child that runs no program (a guard,
  // which is a step of its own). Else the exec closes it.
  if (start.in_child != nullptr) close(ends.writer);
  if (ends.gate_reader >= 0) {
    close(ends.gate_writer);
    WaitAtGate(ends.gate_reader);
  }
  if (!InputOnZero(ends.reader)) StartFailed(start, errno);
  if (start.in_child != nullptr)
    start.in_child(ChildRun{start, ends.gate_reader, parent});
  ExecChild(start);
}

}  // namespace

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this == &other) return *this;
  Release();
  pid_ = std::exchange(other.pid_, -1);
  reader_ = std::move(other.reader_);
  watch_ = std::move(other.watch_);
  gate_ = std::move(other.gate_);
  ended_ = std::exchange(other.ended_, false);
  status_ = std::exchange(other.status_, 0);
  wait_error_ = std::exchange(other.wait_error_, 0);
  return *this;
}

bool ChildProcess::Start(const ChildStart& start, OwnedFd& input, Reason* why) {
  std::array<int, 2> ends{};
  if (pipe2(ends.data(), O_CLOEXEC) != 0) {
    SetErrno(why, errno);
    return false;
  }
  OwnedFd reader(ends[0]), writer(ends[1]), gate_reader, gate_writer;
  if (start.gated) {
    if (pipe2(ends.data(), O_CLOEXEC) != 0) {
      SetErrno(why, errno);
      return false;
    }
    gate_reader.Reset(ends[0]);
    gate_writer.Reset(ends[1]);
  }
  // Fewer wake-ups of either side; the system's own size when refused.
  if (start.pipe_size > 0) fcntl(writer.get(), F_SETPIPE_SZ, start.pipe_size);
  // For the child's own step; by number: one library call fewer for the
  // programs to look up.
  pid_t parent =
      start.in_child != nullptr ? static_cast<pid_t>(syscall(SYS_getpid)) : 0;
  pid_t child = fork();
  if (child < 0) {
    SetErrno(why, errno);
    return false;
  }
  if (child == 0)
    RunChild(start,
             {reader.get(), writer.get(), gate_reader.get(), gate_writer.get()},
             parent);
  if (start.own_group) setpgid(child, child);
  // What it held before goes once the new one runs.
  Release();
  pid_ = child;
  watch_.Reset(WatchProcess(child));
  // With the read end kept, a child that ends leaves what it did not read
  // in the pipe to be counted.
  if (watch_.is_open() || start.keep_reader_unwatched)
    reader_ = std::move(reader);
  gate_ = std::move(gate_writer);
  input = std::move(writer);
  return true;
}

bool ChildProcess::Go(Reason* why) {
  if (!gate_.is_open()) return true;
  const char token = 1;
  // Held open until we end: a guard of a child that keeps root sees our
  // end there.
  return WriteFully(gate_.get(), &token, 1, why);
}

void ChildProcess::Abandon() {
  gate_.Reset();
  DiscardUnread();
  if (started() && !ended_) Reap();
}

void ChildProcess::Ended(int status) {
  ended_ = true;
  status_ = status;
}

bool ChildProcess::HasEnded(const ScreenWake* wake) {
  if (!started()) return false;
  if (ended_) return true;
  if (watch_.is_open()) {
    pollfd ended{watch_.get(), POLLIN, 0};
    if (PollUntil(&ended, 1, 0, wake) <= 0) return false;
  }
  int status = 0;
  pid_t waited = WaitFor(pid_, status, WNOHANG);
  if (waited < 0) wait_error_ = errno;
  if (waited != pid_) return false;
  Ended(status);
  return true;
}

bool ChildProcess::Wait(const WaitNotice& notice, const ScreenWake* wake,
                        Reason& reason) {
  if (ended_) return true;
  if (watch_.is_open()) {
    pollfd ended{watch_.get(), POLLIN, 0};
    if (PollWithNotice(&ended, 1, kNoDeadline, notice, wake) < 0) {
      reason.SetErrno(errno);
      return false;
    }
  } else {
    notice.Arm();
  }
  int status = 0;
  pid_t waited = WaitFor(pid_, status, 0);
  int error = errno;
  notice.Disarm();
  if (waited < 0) {
    reason.SetErrno(error);
    return false;
  }
  Ended(status);
  return true;
}

bool ChildProcess::Signal(int signal_number) {
  return started() && !ended_ && kill(pid_, signal_number) == 0;
}

void ChildProcess::Reap() {
  if (!started() || ended_) return;
  int status = 0;
  // One that cannot be waited for (ECHILD) counts as ended: by SIGKILL,
  // the way it would have gone.
  Ended(WaitFor(pid_, status, 0) == pid_ ? status : SIGKILL);
}

std::size_t ChildProcess::Unread() const {
  int unread = 0;
  if (!reader_.is_open() || ioctl(reader_.get(), FIONREAD, &unread) != 0 ||
      unread < 0)
    return 0;
  return static_cast<std::size_t>(unread);
}

bool ChildProcess::TakeBackUnread() {
  if (!reader_.is_open()) return true;
  // Into /dev/null, by a splice that does not wait: the read end itself
  // stays blocking, as the child's standard input is the same open file.
  OwnedFd null(open("/dev/null", O_WRONLY | O_CLOEXEC));
  if (!null.is_open()) return false;
  for (;;) {
    ssize_t moved = splice(reader_.get(), nullptr, null.get(), nullptr,
                           std::size_t{1} << 20, SPLICE_F_NONBLOCK);
    if (moved > 0 || (moved < 0 && errno == EINTR)) continue;
    return moved == 0 || errno == EAGAIN;
  }
}

void ChildProcess::DiscardUnread() {
  // With no writer left, each read gives what is there or the end; the
  // read end stays blocking, as the child's standard input is the same
  // open file.
  std::array<char, 65536> discarded;
  while (reader_.is_open()) {
    ssize_t got = read(reader_.get(), discarded.data(), discarded.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
  }
}

void ChildProcess::Release() {
  if (!started()) return;
  reader_.Reset();
  watch_.Reset();
  gate_.Reset();
  if (started() && !ended_) {
    int status = 0;
    waitpid(pid_, &status, WNOHANG);
  }
  pid_ = -1;
  ended_ = false;
  status_ = 0;
  wait_error_ = 0;
}

[[noreturn]] void ExecChild(const ChildStart& start) {
  if (start.only_descriptors_below > 0) {
#ifdef SYS_close_range
    syscall(SYS_close_range, start.only_descriptors_below, ~0U, 0);
#endif
  }
  if (start.signals != nullptr) StartSignals(*start.signals);
  execv(start.path, start.argv);
  StartFailed(start, errno);
}

bool BecomeUser(uid_t uid, gid_t gid) {
  return setgroups(1, &gid) == 0 && setgid(gid) == 0 &&
         (uid == 0 || (setuid(uid) == 0 && setuid(0) != 0));
}

bool DiesWithParent(pid_t parent) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // Ended before it was taken: the signal will never come.
  return getppid() == parent;
}

namespace {

// Ends as the guarded child ended: its exit status, or its signal.
[[noreturn]] void EndAs(int status) {
  if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
  EndBySignal(WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL);
}

}  // namespace

[[noreturn]] void GuardChild(const ChildRun& run) {
  // The children's end to be read; a cancel, blocked as it came, is the
  // child's to see.
  StartSignals(kGuardSignals);
  pid_t guard = static_cast<pid_t>(syscall(SYS_getpid));
  pid_t child = fork();
  if (child < 0) StartFailed(run.start, errno);
  if (child == 0) {
    close(run.gate);
    if (!DiesWithParent(guard)) _exit(run.start.exec_failed_status);
    ExecChild(run.start);
  }
  // Nothing of ours is held here: the child's input, the descriptors the
  // child alone is to have.
  close(STDIN_FILENO);
  for (int fd = STDERR_FILENO + 1; fd < run.gate; ++fd) close(fd);
#ifdef SYS_close_range
  syscall(SYS_close_range, run.gate + 1, ~0U, 0);
#endif
  OwnedFd ended(SignalEventsDescriptor());
  std::array<pollfd, 2> fds{{{run.gate, POLLIN, 0}, {ended.get(), POLLIN, 0}}};
  for (;;) {
    // The signals taken before the wait: an end after it is still seen.
    TakeArrivedSignals(ended.get());
    int status = 0;
    if (WaitFor(child, status, WNOHANG) == child) EndAs(status);
    // Without the signal's descriptor, a look now and then.
    nfds_t count = ended.is_open() ? 2 : 1;
    PollUntil(fds.data(), count,
              ended.is_open() ? kNoDeadline : NowMilliseconds() + 100);
    if (fds[0].revents != 0) {
      kill(child, SIGKILL);
      WaitFor(child, status, 0);
      EndAs(status);
    }
  }
}

}  // namespace device_io
