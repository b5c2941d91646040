// A running process's signals as the kernel tells them (/proc/PID/status:
// SigCgt, SigIgn, SigBlk), so that a test compares them with what the
// program's plan leaves, and a difference names the signals that differ.
#ifndef TESTING_SIGNAL_MASKS_H_
#define TESTING_SIGNAL_MASKS_H_

#include <sys/types.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>

#include "testing/program_run.h"

namespace printer_testing {

// Bit N-1 for signal N, as the kernel writes them.
using SignalSet = std::uint64_t;
SignalSet signal_set(std::initializer_list<int> signals);
// first to last, both in.
SignalSet signal_range(int first, int last);

struct SignalMasks {
  SignalSet caught = 0;  // a handler of its own
  SignalSet ignored = 0;
  SignalSet blocked = 0;
  bool operator==(const SignalMasks&) const = default;
};

// The process's, now, without the C library's own signals (the first
// real-time ones, which no program may set); none when it is gone, or its
// status has no masks.
std::optional<SignalMasks> signal_masks_of(pid_t pid);

// program, to be run with the signals of its own alone: a sanitizer's
// runtime, where the programs are built with one, catches SEGV, BUS and
// FPE to report them, unless told otherwise (ASAN_OPTIONS).
Program without_sanitizer_handlers(Program program);

// "HUP INT 34 ...", by the system's short names (numbers where it has
// none), or "none".
std::string signal_names(SignalSet signals);
// How GoogleTest shows them: each set by its names.
void PrintTo(const SignalMasks& masks, std::ostream* out);

}  // namespace printer_testing

#endif  // TESTING_SIGNAL_MASKS_H_
