#include "print_backend/delivery.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "print_backend/backend_process.h"
#include "print_backend/device_uri.h"
#include "print_backend/items.h"

extern char** environ;

namespace print_backend {
namespace {

// A backend still there this long after a cancel is killed.
constexpr int kEndMilliseconds = 5000;
// The pipe to the backend, as large as the system lets it be: fewer
// wake-ups of either side.
constexpr int kPipeSize = 1024 * 1024;

// What the child is given, made before the fork; held for the run.
Path argv0;
Path device_uri;

void AppendError(Message& why, int error) { why.Append(strerror(error)); }

int MillisecondsLeft(const timespec& deadline) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  long long left = (deadline.tv_sec - now.tv_sec) * 1000LL +
                   (deadline.tv_nsec - now.tv_nsec) / 1000000LL;
  return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

Delivery::Delivery() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGCHLD);
  sigprocmask(SIG_BLOCK, &set, nullptr);
  signals_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

Delivery::~Delivery() {
  for (int fd : {signals_, go_, input_, unread_})
    if (fd >= 0) close(fd);
}

bool Delivery::Prepare(const PrinterRun& run, Message& why) {
  // Everything the child needs is made before the fork: after it, only
  // calls that are safe there.
  argv0.Clear();
  {
    static std::array<char, Path::capacity()> plain;
    std::size_t size = run.printer_uri.size() <= plain.size()
                           ? WithoutCredentials(run.printer_uri, plain.data())
                           : 0;
    argv0.Append({plain.data(), size});
  }
  device_uri.Assign("DEVICE_URI=");
  if (!device_uri.Append(run.printer_uri)) {
    why.Assign("the printer's device URI is too long");
    return false;
  }
  static std::array<const char*, 8> argv{};
  argv = {argv0.c_str(),
          run.job_arguments[0],
          run.job_arguments[1],
          run.job_arguments[2],
          "1",
          run.job_arguments[4],
          nullptr,
          nullptr};
  static std::array<const char*, 1024> envp{};
  std::size_t count = 0;
  envp[count++] = device_uri.c_str();
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (strncmp(*variable, "DEVICE_URI=", 11) == 0) continue;
    if (count + 1 == envp.size()) break;
    envp[count++] = *variable;
  }
  envp[count] = nullptr;

  int go[2], input[2];
  if (signals_ < 0 || pipe2(go, O_CLOEXEC) != 0) {
    why.Assign("cannot start the printer's backend: ");
    AppendError(why, errno);
    return false;
  }
  if (pipe2(input, O_CLOEXEC) != 0) {
    why.Assign("cannot start the printer's backend: ");
    AppendError(why, errno);
    close(go[0]);
    close(go[1]);
    return false;
  }
  fcntl(input[1], F_SETPIPE_SZ, kPipeSize);
  const char* path = run.backend->path.c_str();
  const bool change_user = run.change_user;
  const bool guarded = run.backend->as_root;
  const ServerUser user = run.user;
  pid_t parent = getpid();
  pid_t child = fork();
  if (child == 0) {
    close(go[1]);
    close(input[1]);
    char token = 0;
    ssize_t got;
    do {
      got = read(go[0], &token, 1);
    } while (got < 0 && errno == EINTR);
    if (got != 1) _exit(0);
    if (dup2(input[0], 0) < 0) _exit(kBackendFailed);
    if (change_user && !BecomeUser(user)) {
      SayToServer(
          "ERROR: cannot become the server's user for the printer's "
          "backend\n");
      _exit(kBackendFailed);
    }
    if (guarded)
      GuardRootBackend(go[0], path, const_cast<char* const*>(argv.data()),
                       const_cast<char* const*>(envp.data()));
    // Gone with us: set after the change of user, which clears it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(kBackendFailed);
    ExecBackend(path, const_cast<char* const*>(argv.data()),
                const_cast<char* const*>(envp.data()));
  }
  int error = errno;
  close(go[0]);
  if (child < 0) {
    close(input[0]);
    close(go[1]);
    close(input[1]);
    why.Assign("cannot start the printer's backend: ");
    AppendError(why, error);
    return false;
  }
  child_ = child;
  go_ = go[1];
  input_ = input[1];
  // The read end, kept: what the backend left in the pipe is seen, and
  // taken away at a cancel, so that the backend's input ends at once. It
  // stays blocking: the backend's standard input is the same open file.
  unread_ = input[0];
  fcntl(input_, F_SETFL, O_NONBLOCK);
  return true;
}

void Delivery::Go() {
  if (go_ < 0) return;
  const char token = 1;
  ssize_t done;
  do {
    done = write(go_, &token, 1);
  } while (done < 0 && errno == EINTR);
  // Held open until we end: a guard of a backend run as root sees our end
  // there.
}

void Delivery::Abandon() {
  if (go_ >= 0) close(go_);
  go_ = -1;
  TakeBackInput();
  while (child_ > 0 && !ended_) {
    int status = 0;
    if (waitpid(child_, &status, 0) == child_ || errno != EINTR) ended_ = true;
  }
}

void Delivery::TakeSignals() {
  signalfd_siginfo info{};
  while (read(signals_, &info, sizeof info) == sizeof info) {
    if (info.ssi_signo == SIGTERM) cancelled_ = true;
  }
  int status = 0;
  if (!ended_ && child_ > 0 && waitpid(child_, &status, WNOHANG) == child_) {
    ended_ = true;
    wait_status_ = status;
  }
}

bool Delivery::Wait(int fd, bool reading) {
  pollfd fds[2] = {{signals_, POLLIN, 0},
                   {fd, static_cast<short>(reading ? POLLIN : POLLOUT), 0}};
  for (;;) {
    TakeSignals();
    if (cancelled_) return false;
    // Every wait is for the backend to take more: one that has ended
    // did not take the whole job, whatever it has left in the pipe.
    if (ended_) {
      untaken_ = true;
      return false;
    }
    int ready = poll(fds, 2, -1);
    if (ready < 0 && errno != EINTR) return false;
    if (fds[1].revents != 0) return true;
  }
}

bool Delivery::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    if (cancelled_ || ended_ || input_ < 0) break;
    ssize_t done = write(input_, bytes.data(), bytes.size());
    if (done > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(done));
    } else if (done < 0 && errno == EAGAIN) {
      if (!Wait(input_, false)) break;
    } else if (done < 0 && errno == EINTR) {
      continue;
    } else {
      // The backend closed its input: whatever it says of its end, it
      // did not take the job.
      untaken_ = true;
      return false;
    }
  }
  if (!bytes.empty()) untaken_ = true;
  return bytes.empty();
}

bool Delivery::SendDocument(int fd, Message& why) {
  // A file's pages go into the pipe as they are, uncopied; from anything
  // else, or where the system cannot, through the buffer.
  for (bool splicing = true; splicing;) {
    // A backend that has ended is found out by the next wait, unless the
    // document has ended too.
    if (cancelled_ || input_ < 0) return true;
    ssize_t moved = splice(fd, nullptr, input_, nullptr, kPipeSize,
                           SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
    if (moved == 0) return true;
    if (moved > 0) continue;
    if (errno == EINTR) continue;
    if (errno == EAGAIN) {
      // The pipe is full, or the source has nothing yet.
      pollfd ready{fd, POLLIN, 0};
      if (poll(&ready, 1, 0) == 1 && !Wait(input_, false)) return true;
      if (poll(&ready, 1, 0) == 0 && !Wait(fd, true)) {
        // Ended before the document did.
        untaken_ = true;
        return true;
      }
      continue;
    }
    if (errno == EPIPE) {
      untaken_ = true;
      return true;
    }
    splicing = false;  // EINVAL: a source the system cannot splice
  }
  static std::array<char, kDocumentBuffer> buffer;
  for (;;) {
    ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        if (!Wait(fd, true)) {
          untaken_ = true;
          return true;
        }
        continue;
      }
      why.Assign("cannot read the document: ");
      AppendError(why, errno);
      return false;
    }
    if (!Send({buffer.data(), static_cast<std::size_t>(got)})) return true;
  }
}

void Delivery::EndInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

std::size_t Delivery::Unread() const {
  int count = 0;
  if (unread_ < 0 || ioctl(unread_, FIONREAD, &count) != 0 || count < 0)
    return 0;
  return static_cast<std::size_t>(count);
}

void Delivery::TakeBackInput() {
  // With no writer left, each read gives what is there or the end.
  EndInput();
  static std::array<char, 65536> discarded;
  while (unread_ >= 0) {
    ssize_t got = read(unread_, discarded.data(), discarded.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
  }
}

void Delivery::WaitForEnd() {
  pollfd fds[1] = {{signals_, POLLIN, 0}};
  timespec deadline{};
  bool counting = false;
  for (;;) {
    TakeSignals();
    if (ended_) return;
    if (cancelled_ && !counting) {
      TakeBackInput();
      clock_gettime(CLOCK_MONOTONIC, &deadline);
      deadline.tv_sec += kEndMilliseconds / 1000;
      counting = true;
    }
    int timeout = counting ? MillisecondsLeft(deadline) : -1;
    if (counting && timeout == 0) {
      SayToServer(
          "DEBUG: the printer's backend did not end after the cancel, and "
          "is killed\n");
      int status = SIGKILL;  // as a wait status: ended by SIGKILL
      if (kill(child_, SIGKILL) == 0) {
        while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
        }
      }
      // Else it runs as root and we no longer do: its guard kills it as
      // we end, at once.
      ended_ = true;
      wait_status_ = status;
      return;
    }
    poll(fds, 1, timeout);
  }
}

int Delivery::Finish(Message& why) {
  EndInput();
  WaitForEnd();
  if (cancelled_) return kBackendFailed;
  if (WIFSIGNALED(wait_status_)) {
    why.Assign("the printer's backend was ended by signal ");
    why.AppendNumber(static_cast<unsigned>(WTERMSIG(wait_status_)));
    return kBackendFailed;
  }
  int status = WEXITSTATUS(wait_status_);
  if (status == 0 && (untaken_ || Unread() > 0)) {
    why.Assign("the printer's backend ended without taking the whole job");
    return kBackendFailed;
  }
  return status;
}

}  // namespace print_backend
