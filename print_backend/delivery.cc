#include "print_backend/delivery.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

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

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// The value of directive in a cups-files.conf line, or none: as the
// server reads it, in any case, and a '#' starts a comment.
std::string_view DirectiveValue(std::string_view line,
                                std::string_view directive) {
  line = Slice(line, 0, line.find('#'));
  while (!line.empty() && (line[0] == ' ' || line[0] == '\t'))
    line.remove_prefix(1);
  if (line.size() <= directive.size() ||
      !SameIgnoringCase(Slice(line, 0, directive.size()), directive) ||
      (line[directive.size()] != ' ' && line[directive.size()] != '\t'))
    return {};
  line.remove_prefix(directive.size());
  while (!line.empty() && (line[0] == ' ' || line[0] == '\t'))
    line.remove_prefix(1);
  while (!line.empty() &&
         (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
    line.remove_suffix(1);
  return line;
}

// The names cupsd would run its backends as, from its files' settings.
struct ServerNames {
  device_io::BoundedText<64> user{std::string_view("lp")};
  device_io::BoundedText<64> group{std::string_view("lp")};
};

void ReadServerNames(std::string_view server_root, ServerNames& names) {
  Path path;
  path.Append(server_root);
  path.Append("/cups-files.conf");
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  static std::array<char, 65536> text;
  std::size_t size = 0;
  for (;;) {
    ssize_t got = read(fd, text.data() + size, text.size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    size += static_cast<std::size_t>(got);
    if (size == text.size()) break;
  }
  close(fd);
  std::string_view rest(text.data(), size);
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view line = Slice(rest, 0, end);
    rest = end == std::string_view::npos ? std::string_view{}
                                         : Slice(rest, end + 1);
    std::string_view value = DirectiveValue(line, "User");
    if (!value.empty()) names.user.Assign(value);
    value = DirectiveValue(line, "Group");
    if (!value.empty()) names.group.Assign(value);
  }
}

// A number where the server takes one: a value that starts with a digit,
// read up to the first that is not one.
bool Numeric(std::string_view text, unsigned long& value) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<unsigned long>(c - '0');
  }
  return true;
}

void Say(std::string_view text) {
  while (!text.empty()) {
    ssize_t done = write(2, text.data(), text.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(done));
  }
}

int MillisecondsLeft(const timespec& deadline) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  long long left = (deadline.tv_sec - now.tv_sec) * 1000LL +
                   (deadline.tv_nsec - now.tv_nsec) / 1000000LL;
  return left < 0 ? 0 : static_cast<int>(left);
}

// Ends as the guarded backend ended: its exit status, or its signal.
[[noreturn]] void EndAs(int status) {
  if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
  int signal_number = WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL;
  signal(signal_number, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
  _exit(kBackendFailed);
}

// Between us and a backend run as root, which we may no longer signal
// once we have given up root, nor end by its parent-death signal (the
// kernel checks that against the dying parent's user): a process that
// stays root, runs nothing of the job, and kills the backend when
// parent_end, the pipe we hold until we end, is closed. SIGTERM stays
// blocked: a cancel is the backend's to see.
[[noreturn]] void Guard(int parent_end, const char* path, char* const* argv,
                        char* const* envp) {
  pid_t guard = getpid();
  pid_t backend = fork();
  if (backend < 0) _exit(kBackendFailed);
  if (backend == 0) {
    close(parent_end);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != guard) _exit(kBackendFailed);
    sigset_t none;
    sigemptyset(&none);
    signal(SIGPIPE, SIG_DFL);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(path, argv, envp);
    Say("ERROR: cannot run the printer's backend\n");
    _exit(kBackendFailed);
  }
  // Nothing of the job, nor of the server's channels, is held here.
  for (int fd : {0, 3, 4})
    if (fd != parent_end) close(fd);
  sigset_t child_ended;
  sigemptyset(&child_ended);
  sigaddset(&child_ended, SIGCHLD);
  int ended = signalfd(-1, &child_ended, SFD_CLOEXEC | SFD_NONBLOCK);
  pollfd fds[2] = {{parent_end, POLLIN, 0}, {ended, POLLIN, 0}};
  for (;;) {
    // The signals taken before the wait: an end after it is still seen.
    signalfd_siginfo info{};
    while (ended >= 0 && read(ended, &info, sizeof info) == sizeof info) {
    }
    int status = 0;
    if (waitpid(backend, &status, WNOHANG) == backend) EndAs(status);
    poll(fds, ended >= 0 ? 2 : 1, ended >= 0 ? -1 : 100);
    if (fds[0].revents != 0) {
      kill(backend, SIGKILL);
      while (waitpid(backend, &status, 0) < 0 && errno == EINTR) {
      }
      EndAs(status);
    }
  }
}

}  // namespace

bool ReadServerUser(std::string_view server_root, ServerUser& user,
                    Message& why) {
  ServerNames names;
  ReadServerNames(server_root, names);
  unsigned long number = 0;
  if (Numeric(names.user.view(), number)) {
    user.uid = static_cast<uid_t>(number);
  } else {
    const passwd* entry = getpwnam(names.user.c_str());
    if (entry == nullptr) {
      why.Assign("the server's user '");
      why.Append(names.user.view());
      why.Append("' is none here");
      return false;
    }
    user.uid = entry->pw_uid;
  }
  if (Numeric(names.group.view(), number)) {
    user.gid = static_cast<gid_t>(number);
  } else {
    const group* entry = getgrnam(names.group.c_str());
    if (entry == nullptr) {
      why.Assign("the server's group '");
      why.Append(names.group.view());
      why.Append("' is none here");
      return false;
    }
    user.gid = entry->gr_gid;
  }
  if (user.uid == 0) {
    why.Assign("the server's user is root");
    return false;
  }
  return true;
}

BackendFound FindPrinterBackend(std::string_view server_bin,
                                std::string_view scheme, bool running_as_root,
                                PrinterBackend& backend, Message& why) {
  backend.path.Clear();
  backend.path.Append(server_bin);
  backend.path.Append("/backend/");
  if (!backend.path.Append(scheme)) {
    why.Assign("the backend folder's name is too long");
    return BackendFound::kMissing;
  }
  struct stat info {};
  if (stat(backend.path.c_str(), &info) != 0) {
    int error = errno;
    why.Assign("no backend for '");
    why.Append(scheme);
    why.Append("' (");
    why.Append(backend.path.view());
    why.Append(": ");
    AppendError(why, error);
    why.Append(")");
    return BackendFound::kMissing;
  }
  if (!S_ISREG(info.st_mode) || (info.st_mode & S_IXUSR) == 0) {
    why.Assign("the backend ");
    why.Append(backend.path.view());
    why.Append(" is not an executable file");
    return BackendFound::kMissing;
  }
  backend.as_root = running_as_root && (info.st_mode & S_IXOTH) == 0;
  // What the server itself refuses to run as root: a file that someone
  // else could have changed.
  if (running_as_root &&
      (info.st_uid != 0 || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)) {
    why.Assign("the backend ");
    why.Append(backend.path.view());
    why.Append(" is not root's alone, and is not run");
    return BackendFound::kUnsafe;
  }
  return BackendFound::kFound;
}

bool PrinterUriFits(std::string_view printer_uri) {
  return std::string_view("DEVICE_URI=").size() + printer_uri.size() <=
         Path::capacity();
}

bool BecomeUser(const ServerUser& user) {
  return setgroups(1, &user.gid) == 0 && setgid(user.gid) == 0 &&
         setuid(user.uid) == 0 && (user.uid == 0 || setuid(0) != 0);
}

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
      Say("ERROR: cannot become the server's user for the printer's "
          "backend\n");
      _exit(kBackendFailed);
    }
    if (guarded)
      Guard(go[0], path, const_cast<char* const*>(argv.data()),
            const_cast<char* const*>(envp.data()));
    // Gone with us: set after the change of user, which clears it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(kBackendFailed);
    sigset_t none;
    sigemptyset(&none);
    signal(SIGPIPE, SIG_DFL);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(path, const_cast<char* const*>(argv.data()),
           const_cast<char* const*>(envp.data()));
    Say("ERROR: cannot run the printer's backend\n");
    _exit(kBackendFailed);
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
    if (cancelled_ || ended_) return false;
    int ready = poll(fds, 2, -1);
    if (ready < 0 && errno != EINTR) return false;
    if (fds[1].revents != 0) return true;
  }
}

bool Delivery::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    if (cancelled_ || ended_ || input_ < 0) return false;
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
    if (cancelled_ || ended_ || input_ < 0) return true;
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
      Say("DEBUG: the printer's backend did not end after the cancel, and "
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
