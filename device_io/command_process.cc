#include "device_io/command_process.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string_view>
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

// In the child, after fork: only what is safe there.
[[noreturn]] void RunInChild(const char* command, int reader) {
  // Here and in the parent, so that the group is there whichever runs
  // first, before any signal can be sent to it.
  setpgid(0, 0);
  // What a shell would give it, and nothing that a read of the terminal
  // could stop for good. Nothing is blocked where a device is opened, so
  // the mask it inherits is empty.
  ResetSignalsForCommand();
  // The read end becomes descriptor 0, without close-on-exec: by F_DUPFD
  // into the lowest free descriptor once 0 is closed (what dup2 does, with
  // one library call fewer to look up at every start), or in place when
  // our own standard input was closed and it is 0 already.
  if (reader == 0 ? fcntl(0, F_SETFD, 0) < 0
                  : close(0) != 0 || fcntl(reader, F_DUPFD, 0) != 0)
    _exit(127);
  execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
  _exit(127);
}

}  // namespace

CommandProcess& CommandProcess::operator=(CommandProcess&& other) noexcept {
  if (this == &other) return *this;
  Abandon();
  pid_ = std::exchange(other.pid_, -1);
  reader_ = std::move(other.reader_);
  watch_ = std::move(other.watch_);
  ended_ = std::exchange(other.ended_, false);
  status_ = std::exchange(other.status_, 0);
  return *this;
}

bool CommandProcess::Start(const char* command, OwnedFd& input, Reason* why) {
  std::string_view text = command;
  if (text.find_first_not_of(" \t") == std::string_view::npos) {
    SetText(why, "empty command");
    return false;
  }
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    SetErrno(why, errno);
    return false;
  }
  OwnedFd reader(ends[0]), writer(ends[1]);
  pid_t child = fork();
  if (child < 0) {
    SetErrno(why, errno);
    return false;
  }
  if (child == 0) RunInChild(command, reader.get());
  setpgid(child, child);
  Abandon();
  CommandStarted(child);
  pid_ = child;
  watch_.Reset(WatchProcess(child));
  // With the read end kept, a command that ends leaves what it did not
  // read in the pipe to be counted; without a watch on the command, a
  // write could then wait for ever, so the pipe is left to break instead.
  if (watch_.is_open()) reader_ = std::move(reader);
  input = std::move(writer);
  return true;
}

void CommandProcess::Ended(int status) {
  CommandEnded(pid_);
  ended_ = true;
  status_ = status;
}

bool CommandProcess::HasEnded(const ScreenWake* wake) {
  if (!started()) return false;
  if (ended_) return true;
  if (watch_.is_open()) {
    pollfd ended{watch_.get(), POLLIN, 0};
    if (PollUntil(&ended, 1, 0, wake) <= 0) return false;
  }
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(pid_, &status, WNOHANG);
  } while (waited < 0 && errno == EINTR);
  if (waited != pid_) return false;
  Ended(status);
  return true;
}

bool CommandProcess::Wait(const WaitNotice& notice, const ScreenWake* wake,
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
  pid_t waited;
  do {
    waited = waitpid(pid_, &status, 0);
  } while (waited < 0 && errno == EINTR);
  int error = errno;
  notice.Disarm();
  if (waited < 0) {
    reason.SetErrno(error);
    return false;
  }
  Ended(status);
  return true;
}

std::size_t CommandProcess::Unread() const {
  int unread = 0;
  if (!reader_.is_open() || ioctl(reader_.get(), FIONREAD, &unread) != 0 ||
      unread < 0)
    return 0;
  return static_cast<std::size_t>(unread);
}

bool CommandProcess::EndedBadly() const {
  return ended_ && (status_ != 0 || Unread() > 0);
}

void CommandProcess::EndedReason(std::size_t unsent, Reason& reason) const {
  std::size_t lost = unsent + Unread();
  if (status_ != 0 || lost == 0) {
    reason.SetWaitStatus(status_);
    return;
  }
  reason.Set("command ended without taking ");
  reason.AppendNumber(lost);
  reason.Append(lost == 1 ? " byte" : " bytes");
}

void CommandProcess::Abandon() {
  reader_.Reset();
  watch_.Reset();
  if (started() && !ended_) {
    int status = 0;
    waitpid(pid_, &status, WNOHANG);
    CommandEnded(pid_);
  }
  pid_ = -1;
  ended_ = false;
  status_ = 0;
}

}  // namespace device_io
