// Another program that we feed on its standard input: started (a fork
// whose child waits at a start gate when asked, its input a pipe whose
// read end we keep, so that what it leaves unread is known), let run,
// watched, ended, and waited for. The one start of another program: a
// device's command and the printer's backend of a print job alike.
#ifndef DEVICE_IO_CHILD_PROCESS_H_
#define DEVICE_IO_CHILD_PROCESS_H_

#include <sys/types.h>

#include <cstddef>
#include <string_view>
#include <utility>

#include "device_io/descriptor.h"
#include "device_io/poll_wait.h"
#include "device_io/reason.h"
#include "device_io/signals.h"
#include "device_io/wait_notice.h"

namespace device_io {

struct ChildStart;

// What a child's own step (ChildStart::in_child) is given: its start; the
// read end of its start gate, which ends (reads nothing) once we have
// ended or let it go without running it, -1 for a start without a gate;
// and our process, its parent.
struct ChildRun {
  const ChildStart& start;
  int gate;
  pid_t parent;
};

// How a child is started. Its descriptors are ours but for 0, the pipe:
// every one of ours is closed on exec, and with only_descriptors_below it
// gets none above them either, whoever opened them.
struct ChildStart {
  // What it runs, by execv(3), with the environment as it is then (a step
  // of the caller's may change it there).
  const char* path = nullptr;
  char* const* argv = nullptr;
  // A process group of its own, so that the signals of the terminal's job
  // leave it printing; otherwise it stays in ours, and a signal to our
  // group (a print server's cancel) reaches it too.
  bool own_group = false;
  // Held at its start until Go(); it ends by itself, having run nothing,
  // when we let it go first (Abandon, or our end).
  bool gated = false;
  // Its signals' plan (signals.h), started just before the exec;
  // nullptr: ours, as they are.
  const SignalPlan* signals = nullptr;
  // The caller's step in the child, once it may run and its input is in
  // place, just before the exec (a change of user): only calls that are
  // safe after a fork. It returns to go on to the exec, or ends the child.
  void (*in_child)(const ChildRun& run) = nullptr;
  const void* context = nullptr;  // for in_child
  // When it cannot be started (its input, its exec, a guard's fork):
  // what says so, given the system's error (in the child, so only calls
  // that are safe after a fork; none: nothing is said), and the status it
  // ends with.
  void (*start_failed)(const ChildStart& start, int error) = nullptr;
  int exec_failed_status = 127;
  // 0: every descriptor it inherits; N: none from N up (only 0 to N-1).
  int only_descriptors_below = 0;
  // Its input pipe's size, as far as the system lets it be; 0: its own.
  int pipe_size = 0;
  // The pipe's read end is kept only where the child can be watched (a
  // pidfd), so that a write to a child that has ended cannot wait for ever
  // on a pipe that never breaks; or always, by an owner that sees the
  // child's end by other means (SIGCHLD).
  bool keep_reader_unwatched = false;
};

class ChildProcess {
 public:
  ChildProcess() = default;
  // Reaps it if it has ended, without waiting: it runs on otherwise.
  ~ChildProcess() { Release(); }
  ChildProcess(ChildProcess&& other) noexcept { *this = std::move(other); }
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts it; *input is the write end of its standard input, closed on
  // exec. False, and why, when it cannot be.
  bool Start(const ChildStart& start, OwnedFd& input, Reason* why);
  // A gated child may run now; false, and why, when it could not be told
  // (Abandon it then). The gate is held open until we end.
  bool Go(Reason* why);
  // A gated child that has not been let run goes without running, and is
  // waited for; its input must be closed already.
  void Abandon();

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Readable once it has ended, or -1 where the system cannot watch it.
  int watch_fd() const { return watch_.get(); }
  bool ended() const { return ended_; }
  // Its wait status, once it has ended.
  int status() const { return status_; }
  // Why a look at its end failed (waitpid's error other than EINTR), or
  // 0: it may then have ended unseen.
  int wait_error() const { return wait_error_; }

  // Whether it has ended, without waiting for it.
  bool HasEnded(const ScreenWake* wake);
  // Waits for its end, saying so when that takes a while; false, and why,
  // when it could not be waited for.
  bool Wait(const WaitNotice& notice, const ScreenWake* wake, Reason& reason);
  // Signals it; false when it cannot be (it runs as root and we no
  // longer do).
  bool Signal(int signal_number);
  // Waits for its end, without a notice: after a kill.
  void Reap();

  // The bytes it has left in its pipe, unread; 0 where they are not known.
  std::size_t Unread() const;
  // Takes them out of the pipe without waiting, while its input is still
  // open, so that it is given none of them when the input then ends;
  // false where the system cannot (DiscardUnread then, once it is closed).
  bool TakeBackUnread();
  // Takes them out of the pipe, once its input is closed, so that it sees
  // the end of its input at once.
  void DiscardUnread();

 private:
  void Ended(int status);
  void Release();

  pid_t pid_ = -1;
  OwnedFd reader_;  // the read end of its pipe, kept
  OwnedFd watch_;   // a pidfd of it
  OwnedFd gate_;    // the write end of its start gate
  bool ended_ = false;
  int status_ = 0;
  int wait_error_ = 0;
};

// In a child, its last step: the descriptors it is not to have closed, its
// signals' plan started, then the exec; when that fails, the start's line
// and status.
[[noreturn]] void ExecChild(const ChildStart& start);

// Steps for a child's own step (and the change of user for us too), each
// safe after a fork.

// Gives up root as a print server does for the programs it runs: gid the
// group and the only one, then uid (0: root is kept, with that group
// alone). False when the system refused any of it, or when root could be
// had back after all.
bool BecomeUser(uid_t uid, gid_t gid);

// The child is killed when parent ends; false when it has ended already.
// Taken after a change of user, which clears it.
bool DiesWithParent(pid_t parent);

// For a child that keeps root when we do not: a process between us and it
// that stays root, runs nothing of ours, and kills it once the gate ends
// (which we could no longer do, nor the kernel by our death's signal,
// which it checks against our user). It runs the start in a child of its
// own, holds none of our descriptors but 1, 2 and the gate, and ends as
// that child ended. Its signals are kGuardSignals.
[[noreturn]] void GuardChild(const ChildRun& run);

}  // namespace device_io

#endif  // DEVICE_IO_CHILD_PROCESS_H_
