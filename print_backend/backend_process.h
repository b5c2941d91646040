// What runs in the printer's backend's process, after the fork and before
// it is the backend, so that it runs as the server runs every backend:
// calls that are safe there alone. (Its start, the gate and the guard of
// one that keeps root are device_io's ChildProcess.)
#ifndef PRINT_BACKEND_BACKEND_PROCESS_H_
#define PRINT_BACKEND_BACKEND_PROCESS_H_

#include <string_view>

#include "device_io/child_process.h"
#include "print_backend/server_settings.h"

namespace print_backend {

// How the printer's backend is to run, read in its process.
struct PrinterProcess {
  // We run as root: it runs with the server's group as its only one, and
  // as the server's user unless it is root's alone.
  bool from_root = false;
  ServerUser user;
  bool root_only = false;
  // "DEVICE_URI=" and the printer's own URI, for its environment.
  const char* device_uri = nullptr;
  // What says that it could not be run, before the reason.
  std::string_view not_run_line;
};

// ChildStart::in_child of the printer's backend, its context a
// PrinterProcess: umask 077, its DEVICE_URI, its user and group, the
// guard of one that keeps root, and its end with ours. Says so and ends
// when it cannot run as it should.
void PreparePrinterProcess(const device_io::ChildRun& run);

// ChildStart::start_failed of the printer's backend: its not_run_line
// and the reason.
void SayPrinterNotRun(const device_io::ChildStart& start, int error);

// environment's DEVICE_URI made entry, once: the first in its place, any
// others gone; false when there is none.
bool PutDeviceUri(char** environment, const char* entry);

// A line for the server on the standard error, by write(2) alone: safe
// after a fork as well; with error, "TEXT: REASON" and the newline.
void SayToServer(std::string_view text);
void SayToServer(std::string_view text, int error);

}  // namespace print_backend

#endif  // PRINT_BACKEND_BACKEND_PROCESS_H_
