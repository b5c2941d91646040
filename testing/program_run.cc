/*
 * Runs programs and pieces of test code in child processes, and ends each wait for them at a
 * deadline. RunningProgram forks in its constructor, sends the program's output to files in its
 * temporary folder and learns through a close-on-exec pipe whether the exec failed; input may then
 * be written until wait_for_end closes it, reaps the process and collects the result. The
 * destructor kills and reaps what was never waited for. run_program does all this in one call,
 * while in_child_process forks without an exec and brings a string back through a pipe. The rest
 * reads process states from /proc, polls for conditions and builds or runs shell commands on top
 * of these.
 */
#include "testing/program_run.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <thread>

#include "testing/bytes.h"
#include "testing/exec_image.h"

namespace printer_testing {

// Sets the soft and the hard limit alike, for this process and for what it starts afterwards, as
// limits are inherited through fork and exec.
bool limit_file_size() {
  rlimit limit{kFileSizeLimit, kFileSizeLimit};
  return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

namespace {

using internal::Clock;

// Used as a number, for user and group alike, so the machine needs no account of that id.
constexpr uid_t kPlainUser = 65534;

// Counted from the clock's own epoch, so only the difference of two results means anything.
double now_seconds() {
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// The child's "step: errno" as "step: reason".
std::string start_failure(int fd) {
  // The child sends the bare number because strerror is not async-signal-safe. "execve: 2" has its
  // last colon at 6, so "execve: " is kept and 2 becomes "No such file or directory".
  char text[128];
  ssize_t got = read(fd, text, sizeof text - 1);
  // End of file means that the exec succeeded: it closed the child's writing end with nothing
  // written.
  if (got <= 0) return "";
  std::string report(text, static_cast<std::size_t>(got));
  std::size_t colon = report.rfind(": ");
  if (colon == std::string::npos) return report;
  return report.substr(0, colon + 2) +
         strerror(std::stoi(report.substr(colon + 2)));
}

// A write that cannot raise SIGPIPE in the tests' process: a program that
// ended without reading its input is no reason for the tests to die.
ssize_t write_without_sigpipe(int fd, const char* bytes, std::size_t count) {
  sigset_t pipe_signal, before;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  // Blocking it in this thread is enough, since the SIGPIPE of a failed write goes to the thread
  // that wrote.
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
  ssize_t written = write(fd, bytes, count);
  int error = errno;
  if (written < 0 && error == EPIPE) {
    // The blocked signal is now pending and would strike once the old mask is back. A timeout of
    // zero takes it away without waiting.
    timespec none{};
    sigtimedwait(&pipe_signal, nullptr, &none);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  // The caller tells a full pipe from a broken one by errno, which the calls since the write may
  // have changed.
  errno = error;
  return written;
}

}  // namespace

// As a shell reports it: exit(3) gives 3, death by SIGKILL, signal 9, gives 137. A status that is
// neither an exit nor a death by signal gives -1.
int exit_status_of(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

namespace {

// A copy of the fault injection library that every user can reach, for as
// long as this process runs: what a test starts may give up root (a
// backend starts the printer's backend as the server's user, with our
// LD_PRELOAD), and the build may lie in a folder of root's alone (a
// fresh clone in a mktemp -d folder). Removed by this process alone, not
// by a child of its that exits.
class ReachableLibrary {
 public:
  ReachableLibrary() {
    namespace fs = std::filesystem;
    // mkdtemp makes a folder that only its owner may enter, hence the wider permissions below.
    char pattern[] = "/tmp/printer-test-XXXXXX";
    std::error_code error;
    if (mkdtemp(pattern) != nullptr) {
      folder_ = pattern;
      std::string copy =
          folder_ + "/" + fs::path(FAULT_INJECTION_LIBRARY).filename().string();
      if (fs::copy_file(FAULT_INJECTION_LIBRARY, copy, error)) {
        fs::permissions(copy, fs::perms(0755), error);
        fs::permissions(folder_, fs::perms(0755), error);
        if (!error) path_ = copy;
      }
    }
    // Without a copy the library is used where the build put it, so path() is never empty.
    if (path_.empty()) path_ = FAULT_INJECTION_LIBRARY;
  }
  ~ReachableLibrary() {
    std::error_code error;
    if (!folder_.empty() && getpid() == owner_)
      std::filesystem::remove_all(folder_, error);
  }
  const char* path() const { return path_.c_str(); }

 private:
  pid_t owner_ = getpid();
  std::string folder_;
  std::string path_;
};

}  // namespace

// The copy is made at the first call and shared by later ones. The pointer stays good until the
// static object is destroyed at exit.
const char* fault_injection_library() {
  static const ReachableLibrary library;
  return library.path();
}

// A failure up to the fork is recorded as a test failure and ends the constructor early;
// wait_for_end then has no process to wait for and returns the result as it stands.
RunningProgram::RunningProgram(const Program& program,
                               const RunOptions& options)
    : name_(program.binary), deadline_seconds_(options.deadline_seconds) {
  if (folder_.path().empty()) {
    ADD_FAILURE() << "no temporary folder for " << name_;
    return;
  }
  bool drop_root = options.as_plain_user && geteuid() == 0;
  std::string binary;
  if (drop_root) {
    namespace fs = std::filesystem;
    // The plain user may be unable to reach the program where it lies, so a copy goes into this
    // run's folder, and both are opened to everyone.
    binary = folder_.path(fs::path(program.binary).filename());
    // Each step's error, not only the last one's.
    std::error_code error;
    if (fs::copy_file(program.binary, binary, error))
      fs::permissions(binary, fs::perms(0755), error);
    if (!error) fs::permissions(folder_.path(), fs::perms(0755), error);
    if (error) {
      ADD_FAILURE() << "cannot copy " << name_
                    << " for the plain user: " << error.message();
      return;
    }
  }
  // Built before the fork, as the child may no longer allocate memory.
  internal::ExecImage image(program, binary);
  std::string out_path = folder_.path("stdout"),
              err_path = folder_.path("stderr");
  int input[2] = {-1, -1}, report[2] = {-1, -1};
  if ((options.input && pipe2(input, O_CLOEXEC) != 0) ||
      pipe2(report, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << strerror(errno);
    return;
  }
  start_time_ = now_seconds();
  pid_ = fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls from here on.
    internal::start_with_default_signals();
    int in = options.input ? input[0] : open("/dev/null", O_RDONLY);
    // Files, not pipes: a program that writes a lot never blocks because nobody reads yet. They
    // are opened while the child still has the parent's rights, before it gives up root.
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
        dup2(err, 2) < 0) {
      internal::report_start_failure(report[1], "standard descriptors");
      _exit(127);
    }
    // A shell may leave its input set not to block: the program shares
    // the file description, and must wait for it itself.
    if (options.input_without_blocking) fcntl(0, F_SETFL, O_NONBLOCK);
    // It starts with nothing open but what it was given, as from a shell.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    // Comes after the descriptors are in place, so 0, 1 and 2 can be closed as well.
    for (int fd : options.closed) close(fd);
    // A group of its own (a session, when asked), so that what it starts
    // in it is ended with it when a test gives up on it.
    if (options.own_session ? setsid() < 0 : setpgid(0, 0) != 0) {
      internal::report_start_failure(report[1], "setsid");
      _exit(127);
    }
    // An ignored signal stays ignored across an exec, unlike one with a handler.
    if (options.child_signal_ignored) signal(SIGCHLD, SIG_IGN);
    // The order matters: after setuid the process would no longer have the right to change its
    // groups.
    if (drop_root && (setgroups(0, nullptr) != 0 || setgid(kPlainUser) != 0 ||
                      setuid(kPlainUser) != 0)) {
      internal::report_start_failure(report[1], "setuid");
      _exit(127);
    }
    image.exec();
    // Reached only when the exec failed, with its reason in errno.
    internal::report_start_failure(report[1], "execve");
    _exit(127);
  }
  // Saved at once, because the close calls below may change errno before it is reported.
  int fork_error = errno;
  // While the parent held this end open, reading the report would never come to an end of file.
  close(report[1]);
  start_error_ = report[0];
  if (options.input) {
    // With the reading end held by the program alone, a write after its end fails with EPIPE
    // instead of filling the pipe.
    close(input[0]);
    input_ = input[1];
    // Lets write_input wait in poll, under the deadline, and not in write. The program's end of
    // the pipe is not affected.
    fcntl(input_, F_SETFL, O_NONBLOCK);
  }
  if (pid_ < 0) {
    ADD_FAILURE() << "fork: " << strerror(fork_error);
    close_input();
    return;
  }
  pidfd_ = internal::open_pidfd(pid_);
  // The input stays open afterwards, so more can follow through write_input until it is closed.
  if (options.input) write_input(*options.input);
}

RunningProgram::~RunningProgram() {
  // Until it is reaped, its pid cannot be given to another process, so the signal cannot go
  // astray; once waited_ is set that no longer holds. The minus sign addresses the whole group.
  if (pid_ > 0 && !waited_) {
    kill(-pid_, SIGKILL);
    int status;
    waitpid(pid_, &status, 0);
  }
  close_input();
  for (int fd : {pidfd_, start_error_}) {
    if (fd >= 0) close(fd);
  }
}

// True when the pipe has taken all bytes, which does not mean that the program has read them.
// After false, a part may have gone through.
bool RunningProgram::write_input(std::string_view bytes) {
  if (input_ < 0 || waited_) return false;
  // The time counts from the program's start, so all writes and the final wait share one
  // allowance.
  auto deadline = internal::deadline_after(deadline_seconds_ -
                                           (now_seconds() - start_time_));
  while (!bytes.empty()) {
    ssize_t written = write_without_sigpipe(input_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno != EAGAIN && errno != EINTR) return false;
    // The pipe is full: until it takes more, or the program ends.
    pollfd ready[2] = {{input_, POLLOUT, 0}, {pidfd_, POLLIN, 0}};
    if (Clock::now() >= deadline) return false;
    // A pidfd becomes readable when its process ends. Without one only the first entry is polled,
    // and revents of the second keeps its 0.
    poll(ready, pidfd_ >= 0 ? 2 : 1, internal::milliseconds_until(deadline));
    if (ready[1].revents & POLLIN) return false;
  }
  return true;
}

void RunningProgram::close_input() {
  if (input_ >= 0) close(input_);
  // Makes a second close harmless, and lets write_input refuse from now on.
  input_ = -1;
}

// Can be called again: later calls return the result of the first.
RunResult RunningProgram::wait_for_end() {
  if (pid_ <= 0 || waited_) return result_;
  // Must come before the wait, or a program that reads to the end of its input would never finish.
  close_input();
  double left = deadline_seconds_ - (now_seconds() - start_time_);
  std::optional<int> status =
      internal::wait_until(pid_, pidfd_, internal::deadline_after(left));
  // No status means that the deadline has passed. The whole group is killed, and the result then
  // shows the signal and, for SIGKILL, status 137.
  if (!status) {
    kill(-pid_, SIGKILL);
    int killed = 0;
    waitpid(pid_, &killed, 0);
    status = killed;
    result_.timed_out = true;
    ADD_FAILURE() << name_ << " did not end within " << deadline_seconds_
                  << " seconds, and was killed";
  }
  // From here on the destructor neither signals nor waits for this pid.
  waited_ = true;
  result_.status = exit_status_of(*status);
  result_.signal = WIFSIGNALED(*status) ? WTERMSIG(*status) : 0;
  result_.seconds = now_seconds() - start_time_;
  result_.out = read_file(folder_.path("stdout"));
  result_.err = read_file(folder_.path("stderr"));
  std::string failure = start_failure(start_error_);
  if (!failure.empty())
    ADD_FAILURE() << "could not start " << name_ << ": " << failure;
  return result_;
}

RunResult run_program(const Program& program, const RunOptions& options) {
  RunningProgram running(program, options);
  return running.wait_for_end();
}

// Returns the body's text, or a message about what went wrong in its place, so callers should
// compare with a text of their own. What the body changes in memory stays in the child.
std::string in_child_process(const std::function<std::string()>& body,
                             bool as_plain_user) {
  constexpr double kSeconds = 60;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return "pipe failed";
  pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    // Ends with 125 when root cannot be given up, and below with 124 when the text cannot be
    // written, which tells the two apart in the returned message.
    if (as_plain_user && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kPlainUser) != 0 ||
         setuid(kPlainUser) != 0))
      _exit(125);
    std::string text = body();
    std::string_view rest = text;
    while (!rest.empty()) {
      ssize_t written = write(ends[1], rest.data(), rest.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) _exit(124);
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
    // _exit, not exit: the parent's exit handlers, static destructors and unflushed output are not
    // for the child to run or write.
    _exit(0);
  }
  // Otherwise the loop below would never see the end of file that marks a complete text.
  close(ends[1]);
  if (child < 0) {
    close(ends[0]);
    return "fork failed";
  }
  int pidfd = internal::open_pidfd(child);
  auto deadline = internal::deadline_after(kSeconds);
  std::string text;
  bool finished = false;
  for (;;) {
    pollfd ready{ends[0], POLLIN, 0};
    // Zero means that the deadline passed with nothing to read; finished stays false and the child
    // is killed below.
    if (poll(&ready, 1, internal::milliseconds_until(deadline)) == 0) break;
    char buffer[512];
    ssize_t got = read(ends[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      finished = true;
      break;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(ends[0]);
  // The end of the text is not yet the end of the child, so its exit is awaited under the same
  // deadline.
  std::optional<int> status =
      finished ? internal::wait_until(child, pidfd, deadline) : std::nullopt;
  if (pidfd >= 0) close(pidfd);
  if (!status) {
    // The child alone, without a minus sign: it was given no group of its own here and shares that
    // of the tests.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return "child did not finish within " + std::to_string(kSeconds) +
           " seconds";
  }
  // The number shown is the raw wait status: an exit with 125 appears as 32000, which is 125 times
  // 256.
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
    return "child failed: " + std::to_string(*status);
  return text;
}

ProcessStat parse_process_stat(std::string_view text) {
  // The name in parentheses may hold anything, parentheses too: the
  // fields start after the last one.
  ProcessStat stat;
  // In "7 (a) b) S 1 7 7 0 -1" the last parenthesis ends the name "a) b". Two characters on, the
  // fields start with state S, parent 1, group 7 and session 7.
  std::size_t close_paren = text.rfind(')');
  if (close_paren == std::string_view::npos || close_paren + 2 >= text.size())
    return stat;
  std::istringstream fields(std::string(text.substr(close_paren + 2)));
  fields >> stat.state >> stat.parent >> stat.group >> stat.session >>
      stat.terminal >> stat.foreground;
  return stat;
}

// A process that is gone has no file to read, so the state is the one a ProcessStat starts with.
char process_state(pid_t pid) {
  return parse_process_stat(read_file("/proc/" + std::to_string(pid) + "/stat"))
      .state;
}

bool wait_for_process_state(pid_t pid, std::string_view letters,
                            double seconds) {
  return eventually(
      [&] {
        // Any one of the letters will do.
        return letters.find(process_state(pid)) != std::string_view::npos;
      },
      seconds);
}

bool eventually(const std::function<bool()>& condition, double seconds) {
  auto deadline = internal::deadline_after(seconds);
  for (;;) {
    // Asked before the clock is looked at, so the condition is tried at least once even with no
    // time given. A call that takes long is not cut short.
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// A failure is recorded but does not stop the caller, who still gets the lines that were printed.
// Empty lines are dropped.
std::vector<std::string> output_lines(const std::string& command) {
  RunResult run =
      run_program({.binary = "/bin/sh", .arguments = {"-c", command}});
  EXPECT_FALSE(run.timed_out) << command << " did not end within 60 seconds";
  EXPECT_EQ(run.status, 0) << command << "\n" << run.err;
  std::vector<std::string> lines;
  std::istringstream text(run.out);
  for (std::string line; std::getline(text, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::string shell_wait_for(const std::string& path) {
  // The path needs a slash: "/tmp/a/ready" gives "/tmp/a", and "/ready" gives an empty text, made
  // "/" below. The shell exits with 1 once that folder is gone, so it does not wait on for a test
  // that has cleaned up. After all rounds, 120 seconds of sleep, the loop just ends and the
  // command after it runs.
  std::string folder = path.substr(0, path.rfind('/'));
  if (folder.empty()) folder = "/";
  // Short, as it shows in the programs' messages: 2400 rounds of 50 ms.
  return "for n in $(seq 2400); do [ -e " + shell_word(path) +
         " ] && break; [ -d " + shell_word(folder) +
         " ] || exit 1; sleep 0.05; done; ";
}

// For messages only: a quote inside an argument is not escaped, as shell_word would do for a
// command.
std::string shown_arguments(const std::vector<std::string>& arguments) {
  std::string shown;
  for (const std::string& argument : arguments) shown += " '" + argument + "'";
  return shown;
}

::testing::AssertionResult answers_that_cannot_be_written_fail(
    const std::string& binary, const std::string& name,
    const std::vector<std::string>& options) {
  const std::string said = name + ": standard output: ";
  // Each redirection makes writing fail in its own way: a full device, a closed descriptor, one
  // open for reading only. In the last case standard error is closed too, so only the status can
  // tell.
  const struct {
    const char* redirection;
    std::string err;
  } outputs[] = {
      {"> /dev/full", said + "No space left on device\n"},
      // The program's /dev/null in its place would lose it without a word.
      {">&-", said + "Bad file descriptor\n"},
      {"1< /dev/null", said + "Bad file descriptor\n"},
      {">&- 2>&-", ""},
  };
  for (const std::string& option : options) {
    for (const auto& output : outputs) {
      // With exec the program takes the shell's place, so status and messages are its own. The
      // option goes in unquoted and may hold several words.
      RunResult run = run_program(
          {.binary = "/bin/sh",
           .arguments = {"-c", "exec " + shell_word(binary) + " " + option +
                                   " " + output.redirection}},
          {.own_session = true});
      if (run.status != 1 || run.err != output.err)
        return ::testing::AssertionFailure()
               << name << " " << option << " " << output.redirection
               << ": status " << run.status << ", said "
               << internal::printable(run.err);
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace printer_testing
