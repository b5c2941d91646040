// What runs in the printer's backend's process, after the fork and before
// it is the backend: calls that are safe there alone.
#ifndef PRINT_BACKEND_BACKEND_PROCESS_H_
#define PRINT_BACKEND_BACKEND_PROCESS_H_

#include <string_view>

namespace print_backend {

// A line for the server on the standard error, by write(2) alone: safe
// after a fork as well.
void SayToServer(std::string_view text);

// Runs the printer's backend, as the server starts its backends; says so
// and ends when it cannot.
[[noreturn]] void ExecBackend(const char* path, char* const* argv,
                              char* const* envp);

// Between us and a backend run as root, which we may no longer signal
// once we have given up root, nor end by its parent-death signal (the
// kernel checks that against the dying parent's user): a process that
// stays root, runs nothing of the job, and kills the backend when
// parent_end, the pipe we hold until we end, is closed. It ends as the
// backend ended.
[[noreturn]] void GuardRootBackend(int parent_end, const char* path,
                                   char* const* argv, char* const* envp);

}  // namespace print_backend

#endif  // PRINT_BACKEND_BACKEND_PROCESS_H_
