/*
 * Prepares a program's arguments and environment, starts it, and helps to wait for it and to
 * report on it. The ExecImage constructor does all the work on strings, so that exec has little
 * left to do but call execve with finished arrays. Waiting combines a pidfd, where there is one,
 * with a deadline on Clock.
 */
#include "testing/exec_image.h"

#include <errno.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <set>
#include <thread>

extern char** environ;

namespace printer_testing::internal {
namespace {

std::string base_name(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string variable(const char* name) {
  const char* value = getenv(name);
  return value == nullptr ? "" : value;
}

}  // namespace

ExecImage::ExecImage(const Program& program, const std::string& binary)
    : binary_(binary.empty() ? program.binary : binary) {
  arguments_.push_back(binary_);
  arguments_.insert(arguments_.end(), program.arguments.begin(),
                    program.arguments.end());
  std::map<std::string, std::string> set = program.set;
  std::set<std::string> unset(program.unset.begin(), program.unset.end());
  // FAULT_INJECT given in set, even empty, is taken as it is: for the
  // library's own tests of rules it must refuse.
  if (!program.faults.empty() && !set.contains("FAULT_INJECT"))
    set["FAULT_INJECT"] = program.faults;
  if (set.contains("FAULT_INJECT")) {
    // An explicit fault_program wins. Without one the name comes from program.binary, even if
    // another binary is run in its place, and is left out when fault_executable is given.
    if (!program.fault_program.empty())
      set["FAULT_PROGRAM"] = program.fault_program;
    else if (program.fault_executable.empty())
      set["FAULT_PROGRAM"] = base_name(program.binary);
    if (!program.fault_executable.empty())
      set["FAULT_EXECUTABLE"] = program.fault_executable;
    // A preload from the test replaces this process's own; either one is kept, after the fault
    // injection library and a colon.
    std::string preload =
        set.contains("LD_PRELOAD") ? set["LD_PRELOAD"] : variable("LD_PRELOAD");
    set["LD_PRELOAD"] = std::string(fault_injection_library()) +
                        (preload.empty() ? "" : ":" + preload);
    // AddressSanitizer wants its runtime first of all libraries; the shim
    // goes before it on purpose, and calls on into it.
    std::string asan = set.contains("ASAN_OPTIONS") ? set["ASAN_OPTIONS"]
                                                    : variable("ASAN_OPTIONS");
    set["ASAN_OPTIONS"] =
        (asan.empty() ? "" : asan + ":") + "verify_asan_link_order=0";
  }
  // Inherited entries are dropped if they are to be unset or set anew. Those in set are added
  // afterwards, so a name in both lists ends up set, and no old value stands beside a new one.
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    std::string name = text.substr(0, text.find('='));
    if (!unset.contains(name) && !set.contains(name))
      environment_.push_back(text);
  }
  for (const auto& [name, value] : set)
    environment_.push_back(name + "=" + value);
  // Pointers are taken once both vectors are complete: a later push_back could move the strings
  // and leave the pointers dangling.
  for (std::string& argument : arguments_) argv_.push_back(argument.data());
  argv_.push_back(nullptr);
  for (std::string& entry : environment_) envp_.push_back(entry.data());
  envp_.push_back(nullptr);
}

void ExecImage::exec() const {
  // Inherited by all it starts; a test may still set a lower one (ulimit
  // -f) of its own.
  if (!limit_file_size()) return;
  // execve returns only on failure, so coming back from exec means that the program was not
  // started.
  execve(binary_.c_str(), argv_.data(), envp_.data());
}

Clock::time_point deadline_after(double seconds) {
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(seconds));
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

int milliseconds_until(Clock::time_point deadline) {
  // Rounded up, because 0.4 ms cut to 0 would make poll return at once and wait_until spin until
  // the deadline. A negative number would make poll wait without end, hence the 0 below.
  auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() <= 0 ? 0 : static_cast<int>(left.count());
}

int open_pidfd(pid_t pid) {
  // -1 on failure, which wait_until takes as having no pidfd.
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

std::optional<int> wait_until(pid_t pid, int pidfd,
                              Clock::time_point deadline) {
  for (;;) {
    int status = 0;
    // Asked before the deadline is looked at, so a child that has ended is reaped even if the
    // deadline has passed.
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    if (done < 0 && errno != EINTR) return std::nullopt;  // not ours
    if (Clock::now() >= deadline) return std::nullopt;
    if (pidfd >= 0) {
      pollfd ended{pidfd, POLLIN, 0};
      // The result is not needed: whether the child ended, time ran out or a signal came, the loop
      // asks waitpid again.
      poll(&ended, 1, milliseconds_until(deadline));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
}

std::string printable(const std::string& bytes, std::size_t max) {
  std::string shown;
  // The end is kept, not the beginning: 100 bytes with max 48 show "..." and the bytes from 52 on.
  std::size_t from = bytes.size() > max ? bytes.size() - max : 0;
  if (from > 0) shown = "...";
  for (std::size_t i = from; i < bytes.size(); ++i) {
    // As a signed char, 0xff would be -1 and print as \xffffffff.
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (c == '\\') {
      shown += "\\\\";
    } else if (c < 0x20 || c >= 0x7f) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02x", c);
      shown += code;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return "\"" + shown + "\"";
}

void report_start_failure(int fd, const char* step) {
  // Saved first, before a later call can change errno. The text is built on the stack without
  // allocating, so this can run in a child between fork and exec.
  int error = errno;
  char text[128];
  std::size_t size = 0;
  for (const char* c = step; *c != '\0' && size < 100; ++c) text[size++] = *c;
  text[size++] = ':';
  text[size++] = ' ';
  char digits[12];
  int count = 0;
  do {
    // Digits come out lowest first and are copied back in reverse: 13 is stored as '3', '1'. At
    // most 100 bytes of step, 2 of separator and 12 digits fit in the 128.
    digits[count++] = static_cast<char>('0' + error % 10);
    error /= 10;
  } while (error > 0 && count < 12);
  while (count > 0) text[size++] = digits[--count];
  if (write(fd, text, size) < 0) {
  }
}

}  // namespace printer_testing::internal
