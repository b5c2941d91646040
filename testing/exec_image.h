// What the harness's children execute, made ready before the fork: after
// fork() in a process with threads (the fake printers have them) only
// async-signal-safe calls are safe, so the argument and environment
// arrays are built here, and the child only calls execve.
#ifndef TESTING_EXEC_IMAGE_H_
#define TESTING_EXEC_IMAGE_H_

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "testing/program_run.h"

namespace printer_testing::internal {

class ExecImage {
 public:
  // binary replaces program.binary when not empty (a copy of it).
  explicit ExecImage(const Program& program, const std::string& binary = "");
  // Async-signal-safe; returns only when execve failed. The program runs
  // under its file_size_limit: a test whose program writes a file without
  // end (a document copied into itself) fails, rather than filling the
  // disk.
  void exec() const;
  const char* binary() const { return binary_.c_str(); }

 private:
  std::string binary_;
  unsigned long file_size_limit_;
  std::vector<std::string> arguments_, environment_;
  std::vector<char*> argv_, envp_;
};

using Clock = std::chrono::steady_clock;
Clock::time_point deadline_after(double seconds);
double seconds_since(Clock::time_point start);
// Milliseconds left until the deadline, for poll(2): 0 once it is past.
int milliseconds_until(Clock::time_point deadline);

// A descriptor that becomes readable when the child pid ends, or -1.
int open_pidfd(pid_t pid);
// Waits for the child's end until the deadline; its wait(2) status, or
// none at the deadline (the child is left running).
std::optional<int> wait_until(pid_t pid, int pidfd, Clock::time_point deadline);

// Bytes quoted for a failure message: control characters escaped, and
// only the last max bytes of a long text.
std::string printable(const std::string& bytes, std::size_t max = 400);

// Async-signal-safe, in a child that is to run a program: every signal at
// its default and none blocked, as from a login shell, so that what the
// tests' own process was started with (a runner started with "&" ignores
// INT and QUIT) does not reach what they run.
void start_with_default_signals();

// Async-signal-safe: writes "step: errno" to fd, for the parent to report
// why the child could not start.
void report_start_failure(int fd, const char* step);

}  // namespace printer_testing::internal

#endif  // TESTING_EXEC_IMAGE_H_
