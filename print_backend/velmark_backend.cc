// The print server's backend of velmark's queues: velmark's codes ahead of
// every copy of each job, through the printer's own backend.
#include <unistd.h>

#include "device_io/signals.h"
#include "device_io/standard_descriptors.h"
#include "print_backend/job_run.h"
#include "print_backend/posix_job_system.h"
#include "print_backend/velmark_codes.h"

int main(int argc, char** argv) {
  device_io::OpenStandardDescriptors();
  print_backend::HoldServerChannels();
  device_io::StartSignals(print_backend::kBackendSignals);
  print_backend::VelmarkCodes codes;
  print_backend::PosixJobSystem system;
  _exit(print_backend::RunBackend(codes, system, argc, argv));
}
