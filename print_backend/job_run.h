// One run of a backend as the print server makes it: no arguments, to
// list the device; or BACKEND JOB USER TITLE COPIES OPTIONS [FILE], with
// the queue's URI in DEVICE_URI, to print a job: the codes ahead of each
// copy of the document, through the printer's own backend.
#ifndef PRINT_BACKEND_JOB_RUN_H_
#define PRINT_BACKEND_JOB_RUN_H_

#include <cstdint>
#include <string_view>

#include "device_io/signals.h"
#include "print_backend/job_codes.h"
#include "print_backend/job_system.h"

namespace print_backend {

// The server's copies of a job, 1 or more; 0 when text is none.
std::uint32_t ReadCopies(std::string_view text);

// The backends' signals: from the start, a job's cancel (SIGTERM) and
// the end of the printer's backend (SIGCHLD) blocked, to be read among
// the job's other events (Delivery); every other disposition as the
// server gave it.
inline constexpr device_io::SignalPlan kBackendSignals = {
    .at_start = device_io::SignalStep::kJobEvents};

// Where the server's back and side channels (3 and 4) are not open, holds
// them (closed on exec), so that nothing of ours takes their place and
// reaches the printer's backend there.
void HoldServerChannels();

// The exit status, as the server reads a backend's. In order: the queue's
// device URI and items (a fault stops the queue), the printer's backend
// and the server's user found and the backend started; root given up;
// then the job's copies, option and document (a fault cancels the job),
// and each copy, its codes and the document.
int RunBackend(JobCodes& codes, JobSystem& system, int argc, char** argv);

}  // namespace print_backend

#endif  // PRINT_BACKEND_JOB_RUN_H_
