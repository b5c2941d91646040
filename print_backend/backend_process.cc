/*
 * Turns a freshly forked child into the process the printer's backend is to run in, and reports to
 * the server on standard error when that fails. The steps build on each other: environment, then
 * user and group, then the guard and the tie to the parent's life. A failed step says why and ends
 * the child, so the backend is not run half prepared.
 */
#include "print_backend/backend_process.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "device_io/bounded_text.h"
#include "device_io/descriptor.h"

extern char** environ;

namespace print_backend {

// Leaves by _exit, not exit, so that the parent's exit handlers and buffered output, inherited by
// the fork, are not run or written a second time.
void PreparePrinterProcess(const device_io::ChildRun& run) {
  const PrinterProcess& process =
      *static_cast<const PrinterProcess*>(run.start.context);
  umask(077);
  if (!PutDeviceUri(environ, process.device_uri)) {
    SayToServer("ERROR: no DEVICE_URI for the printer's backend\n");
    _exit(kBackendFailed);
  }
  // Cleared so that a failure below with errno still 0 can be told from a failed system call,
  // which sets it.
  errno = 0;
  // A root-only backend keeps uid 0 but still takes the server's group.
  if (process.from_root &&
      !device_io::BecomeUser(process.root_only ? 0 : process.user.uid,
                             process.user.gid)) {
    constexpr std::string_view kNotBecome =
        "ERROR: cannot become the server's user for the printer's backend";
    // Every call made, and root could be had back all the same.
    if (errno == 0) {
      device_io::BoundedText<128> line(kNotBecome);
      line.Append(": root could be had back\n");
      SayToServer(line.view());
    } else {
      SayToServer(kNotBecome, errno);
    }
    _exit(kBackendFailed);
  }
  if (process.root_only) device_io::GuardChild(run);
  // Gone with us: taken after the change of user, which clears it.
  if (!device_io::DiesWithParent(run.parent)) {
    SayToServer("ERROR: the backend ended before the printer's backend ran\n");
    _exit(kBackendFailed);
  }
}

void SayPrinterNotRun(const device_io::ChildStart& start, int error) {
  SayToServer(static_cast<const PrinterProcess*>(start.context)->not_run_line,
              error);
}

// Works in place and allocates nothing, as a forked child must. kept never passes variable, so no
// entry is overwritten unread: A, DEVICE_URI=x, B, DEVICE_URI=y becomes A, entry, B. The array
// keeps the pointer itself, so entry must outlive its use.
bool PutDeviceUri(char** environment, const char* entry) {
  static constexpr char kName[] = "DEVICE_URI=";
  bool put = false;
  char** kept = environment;
  for (char** variable = environment; *variable != nullptr; ++variable) {
    // Compares 11 characters, the "=" included, so a longer name such as DEVICE_URI_OLD is kept.
    if (strncmp(*variable, kName, sizeof kName - 1) != 0) {
      *kept++ = *variable;
    } else if (!put) {
      *kept++ = const_cast<char*>(entry);
      put = true;
    }
  }
  *kept = nullptr;
  return put;
}

void SayToServer(std::string_view text) {
  device_io::WriteFully(STDERR_FILENO, text.data(), text.size(), nullptr);
}

void SayToServer(std::string_view text, int error) {
  // strerror's text without its translation, which could take a lock
  // that the fork left held.
  const char* reason = strerrordesc_np(error);
  device_io::BoundedText<1024> line(text);
  line.Append(": ");
  line.Append(reason != nullptr ? reason : "Unknown error");
  line.Append("\n");
  SayToServer(line.view());
}

}  // namespace print_backend
