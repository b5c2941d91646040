#include "device_io/reason.h"

#include <signal.h>
#include <string.h>
#include <sys/wait.h>

namespace device_io {
namespace {

// The signals a command is commonly ended by; any other is given by its
// number. A table of our own: each library function costs every run its
// look-up at start-up.
struct SignalName {
  int number;
  std::string_view name;
};
constexpr SignalName kSignalNames[] = {
    {SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},   {SIGQUIT, "SIGQUIT"},
    {SIGILL, "SIGILL"},   {SIGTRAP, "SIGTRAP"}, {SIGABRT, "SIGABRT"},
    {SIGBUS, "SIGBUS"},   {SIGFPE, "SIGFPE"},   {SIGKILL, "SIGKILL"},
    {SIGUSR1, "SIGUSR1"}, {SIGSEGV, "SIGSEGV"}, {SIGUSR2, "SIGUSR2"},
    {SIGPIPE, "SIGPIPE"}, {SIGALRM, "SIGALRM"}, {SIGTERM, "SIGTERM"},
    {SIGXCPU, "SIGXCPU"}, {SIGXFSZ, "SIGXFSZ"}, {SIGSYS, "SIGSYS"},
};

}  // namespace

void Reason::Set(std::string_view text) {
  Clear();
  Append(text);
}

void Reason::SetErrno(int error, std::string_view text) {
  Set(text.empty() ? std::string_view(strerror(error)) : text);
  error_ = error;
}

void Reason::SetWaitStatus(int status) {
  if (WIFSIGNALED(status)) {
    Set("command killed by signal ");
    for (const SignalName& signal : kSignalNames) {
      if (signal.number == WTERMSIG(status)) return Append(signal.name);
    }
    return AppendNumber(static_cast<unsigned>(WTERMSIG(status)));
  } else {
    Set("command exited with status ");
    AppendNumber(static_cast<unsigned>(WEXITSTATUS(status)));
  }
}

}  // namespace device_io
