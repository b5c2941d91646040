/*
 * Reads a process's signal masks from /proc into 64-bit sets, and names the signals in such sets
 * for failure messages. signal_set and signal_range build sets to compare with what
 * signal_masks_of returns; GoogleTest calls PrintTo to show the masks.
 */
#include "testing/signal_masks.h"

#include <signal.h>
#include <stdlib.h>
#include <string.h>

#include <sstream>

#include "testing/files.h"

namespace printer_testing {
namespace {

// Signal 1 is bit 0 and signal 64 is bit 63; numbers outside 1 to 64 must not be passed, as the
// shift would be undefined.
SignalSet bit(int signal_number) { return SignalSet{1} << (signal_number - 1); }

// The hexadecimal value of the line "NAME:\t..." of a status text.
std::optional<SignalSet> status_value(const std::string& status,
                                      const std::string& name) {
  std::size_t at = status.find("\n" + name + ":\t");
  if (at == std::string::npos) return std::nullopt;
  // The 3 skips the newline, colon and tab around the name; stoull stops at the line's end.
  return std::stoull(status.substr(at + name.size() + 3), nullptr, 16);
}

}  // namespace

SignalSet signal_set(std::initializer_list<int> signals) {
  SignalSet set = 0;
  for (int signal_number : signals) set |= bit(signal_number);
  return set;
}

SignalSet signal_range(int first, int last) {
  SignalSet set = 0;
  for (int signal_number = first; signal_number <= last; ++signal_number)
    set |= bit(signal_number);
  return set;
}

std::optional<SignalMasks> signal_masks_of(pid_t pid) {
  // The newline in front lets the first line match like the others, as names are searched for only
  // at a line's start.
  std::string status =
      "\n" + read_file("/proc/" + std::to_string(pid) + "/status");
  std::optional<SignalSet> caught = status_value(status, "SigCgt"),
                           ignored = status_value(status, "SigIgn"),
                           blocked = status_value(status, "SigBlk");
  if (!caught || !ignored || !blocked) return std::nullopt;
  // The C library's own (the first real-time signals, which it keeps from
  // programs): a program's plan has no say in them.
  SignalSet programs = ~signal_range(__SIGRTMIN, SIGRTMIN - 1);
  // With glibc, where __SIGRTMIN is 32 and SIGRTMIN 34, this drops signals 32 and 33.
  return SignalMasks{*caught & programs, *ignored & programs,
                     *blocked & programs};
}

Program without_sanitizer_handlers(Program program) {
  const char* given = getenv("ASAN_OPTIONS");
  // Options already given are kept but come first, since the later of two settings for one option
  // wins.
  std::string options = given != nullptr && *given != '\0'
                            ? std::string(given) + ":"
                            : std::string();
  program.set["ASAN_OPTIONS"] =
      options + "handle_segv=0:handle_sigbus=0:handle_sigfpe=0";
  return program;
}

std::string signal_names(SignalSet signals) {
  if (signals == 0) return "none";
  std::string names;
  for (int signal_number = 1; signal_number <= 64; ++signal_number) {
    if ((signals & bit(signal_number)) == 0) continue;
    // Null for signals without a short name, such as the real-time ones, which then appear as
    // numbers.
    const char* name = sigabbrev_np(signal_number);
    if (!names.empty()) names += " ";
    names += name != nullptr ? name : std::to_string(signal_number);
  }
  return names;
}

void PrintTo(const SignalMasks& masks, std::ostream* out) {
  *out << "{caught: " << signal_names(masks.caught)
       << "; ignored: " << signal_names(masks.ignored)
       << "; blocked: " << signal_names(masks.blocked) << "}";
}

}  // namespace printer_testing
