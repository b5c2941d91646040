// Runs a built program to its end, as a shell or a service would start
// it, and sees what it wrote and how it ended. Each wait has a deadline:
// a program still running then is killed and the test fails with a
// message, rather than hanging.
#ifndef TESTING_PROGRAM_RUN_H_
#define TESTING_PROGRAM_RUN_H_

#include <gtest/gtest.h>
#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/files.h"

namespace printer_testing {

// The largest file a program started by the harness may write (ulimit -f):
// far more than any test sends, far less than a disk holds. Past it a
// write fails with EFBIG, or the program ends by SIGXFSZ.
inline constexpr unsigned long kFileSizeLimit = 64UL << 20;
// Puts this process, and so all it starts from here on, under
// kFileSizeLimit, soft and hard alike, as the harness's children are: for
// a test that starts commands itself. Async-signal-safe; false when it
// cannot.
bool limit_file_size();

// What to start: the binary, its arguments, and how its environment
// differs from the tests' own.
struct Program {
  std::string binary{};
  std::vector<std::string> arguments{};
  std::map<std::string, std::string> set{};  // variables set, or replaced
  std::vector<std::string> unset{};  // variables removed, unless also set
  // FAULT_INJECT rules for the fault injection library, loaded with
  // LD_PRELOAD when not empty, e.g. "write:3:EINTR,close:1+:EIO" (the
  // third write fails with EINTR, every close from the first on with EIO;
  // "write:2:short" writes half the bytes). Empty: no fault injection,
  // unless FAULT_INJECT is in set.
  std::string faults{};
  // Only a process of this name is given the faults: by default the
  // binary's own name, so that the commands it starts are left alone.
  std::string fault_program{};
  // Only a process that runs this executable (a path, or a file name) is
  // given the faults; when set, fault_program is no default: a print
  // server's backend has a URI for its name.
  std::string fault_executable{};
  // Its limit on the size of a file (ulimit -f); 0: the tests' own, for a
  // server that spools a job larger than kFileSizeLimit (the bench's).
  unsigned long file_size_limit = kFileSizeLimit;
};

struct RunOptions {
  // Bytes for the standard input, through a real pipe that is closed after
  // them; none: /dev/null.
  std::optional<std::string> input{};
  bool input_without_blocking = false;  // O_NONBLOCK on that pipe
  std::vector<int> closed{};          // standard descriptors it starts without
  bool own_session = false;           // setsid(): a session without a terminal
  bool child_signal_ignored = false;  // SIGCHLD ignored, as inherited
  // As uid and gid 65534 when the tests run as root (root may write
  // anywhere), from a copy of the binary that user can reach.
  bool as_plain_user = false;
  double deadline_seconds = 60;  // then it is killed, and the test fails
};

struct RunResult {
  int status = -1;  // exit status, or 128 + the signal that ended it
  // The signal that ended it, or 0 when it exited (with 128 + N too): a
  // program that must die by a signal is told from one that only says so.
  int signal = 0;
  std::string out;  // its standard output, and standard error
  std::string err;
  double seconds = 0;      // from the start to the end
  bool timed_out = false;  // killed at the deadline
};

// A program started and not yet waited for, so that a test can act while
// it runs: write more of its input, see what its commands do.
class RunningProgram {
 public:
  explicit RunningProgram(const Program& program,
                          const RunOptions& options = {});
  ~RunningProgram();  // kills it when it is still running
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // More bytes for an input given as bytes; false once it takes no more
  // (it ended, or closed its end) or at the deadline.
  bool write_input(std::string_view bytes);
  void close_input();
  // Closes the input, waits for the end, and collects the output.
  RunResult wait_for_end();

 private:
  TemporaryFolder folder_;  // its output, and the copy of the binary
  std::string name_;
  double deadline_seconds_;
  pid_t pid_ = -1;
  int pidfd_ = -1;
  int input_ = -1;
  int start_error_ = -1;  // the read end of the report of a failed start
  double start_time_ = 0;
  bool waited_ = false;
  RunResult result_;
};

RunResult run_program(const Program& program, const RunOptions& options = {});

// Runs body in a child process of this one, as uid 65534 when asked and
// the tests run as root, and gives what body returned: its text, through
// a pipe. A body that does not end within 60 seconds is killed; the text
// then says so, as it says how a child that did not return ended.
std::string in_child_process(const std::function<std::string()>& body,
                             bool as_plain_user = false);

// Runs binary with each of options (its help and version) as a shell
// starts it with a standard output that cannot take the answer (full,
// closed, open for reading only), in a session of its own: each must end
// with status 1 and "NAME: standard output: REASON" on the standard error,
// or status 1 alone with no standard error either. The first that does
// not is the failure.
::testing::AssertionResult answers_that_cannot_be_written_fail(
    const std::string& binary, const std::string& name,
    const std::vector<std::string>& options);

// The exit status of a wait(2) status, or 128 + the signal that ended it.
int exit_status_of(int wait_status);

// The fields of a /proc/PID/stat text that tests look at. A text that is
// none gives state 'X' and zeros.
struct ProcessStat {
  char state = 'X';
  long parent = 0, group = 0, session = 0;
  long terminal = 0;    // the controlling terminal's device number, or 0
  long foreground = 0;  // the terminal's foreground group
};
ProcessStat parse_process_stat(std::string_view text);

// The process's state letter from /proc: S sleeping, R running, T
// stopped, Z ended and not yet waited for; X when there is no such process
// (any more).
char process_state(pid_t pid);
// True once the process's state is one of the letters ("ZX": it has
// ended); false at the deadline.
bool wait_for_process_state(pid_t pid, std::string_view letters,
                            double seconds = 30);

// True once condition holds, tried again every few milliseconds; false
// when it still does not at the deadline.
bool eventually(const std::function<bool()>& condition, double seconds = 30);

// The lines a shell command writes to its standard output, through
// /bin/sh -c; a command that does not end with status 0, or within 60
// seconds, fails the test.
std::vector<std::string> output_lines(const std::string& command);

// A shell command's wait, "...; ", until the file path exists: the test
// says when the command may go on. It ends the command (status 1) once the
// file's folder is gone, and the wait after two minutes, so that a test
// that gave up, or was killed, leaves nothing waiting.
std::string shell_wait_for(const std::string& path);

// Arguments as a message shows them: each in quotes, after a blank.
std::string shown_arguments(const std::vector<std::string>& arguments);

// The path of the fault injection library this build made, in a copy
// that every user can reach.
const char* fault_injection_library();

}  // namespace printer_testing

#endif  // TESTING_PROGRAM_RUN_H_
