#include "print_backend/backend_process.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include "print_backend/server_settings.h"

namespace print_backend {
namespace {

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
}  // namespace

[[noreturn]] void GuardRootBackend(int parent_end, const char* path,
                                   char* const* argv, char* const* envp) {
  pid_t guard = getpid();
  pid_t backend = fork();
  if (backend < 0) _exit(kBackendFailed);
  if (backend == 0) {
    close(parent_end);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != guard) _exit(kBackendFailed);
    ExecBackend(path, argv, envp);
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

void SayToServer(std::string_view text) {
  while (!text.empty()) {
    ssize_t done = write(2, text.data(), text.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(done));
  }
}

[[noreturn]] void ExecBackend(const char* path, char* const* argv,
                              char* const* envp) {
  // As the server starts its backends: SIGPIPE at its default, nothing
  // blocked.
  sigset_t none;
  sigemptyset(&none);
  signal(SIGPIPE, SIG_DFL);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(path, argv, envp);
  SayToServer("ERROR: cannot run the printer's backend\n");
  _exit(kBackendFailed);
}

}  // namespace print_backend
