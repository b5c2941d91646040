// The print server's backend of fontloom's queues: fontloom's codes ahead of
// every copy of each job, through the printer's own backend.
#include <unistd.h>

#include "device_io/signals.h"
#include "device_io/standard_descriptors.h"
#include "print_backend/fontloom_codes.h"
#include "print_backend/job_run.h"
#include "print_backend/posix_job_system.h"

int main(int argc, char** argv) {
  device_io::OpenStandardDescriptors();
  print_backend::HoldServerChannels();
  device_io::StartSignals(print_backend::kBackendSignals);
  print_backend::FontloomCodes codes;
  print_backend::PosixJobSystem system;
  _exit(print_backend::RunBackend(codes, system, argc, argv));
}
