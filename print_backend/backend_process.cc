#include "print_backend/backend_process.h"

#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "device_io/descriptor.h"

extern char** environ;

namespace print_backend {

void PreparePrinterProcess(const device_io::ChildRun& run) {
  const PrinterProcess& process =
      *static_cast<const PrinterProcess*>(run.start.context);
  umask(077);
  if (!PutDeviceUri(environ, process.device_uri)) {
    SayToServer("ERROR: no DEVICE_URI for the printer's backend\n");
    _exit(kBackendFailed);
  }
  if (process.from_root &&
      !device_io::BecomeUser(process.root_only ? 0 : process.user.uid,
                             process.user.gid)) {
    SayToServer(
        "ERROR: cannot become the server's user for the printer's "
        "backend\n");
    _exit(kBackendFailed);
  }
  if (process.root_only) device_io::GuardChild(run);
  // Gone with us: taken after the change of user, which clears it.
  if (!device_io::DiesWithParent(run.parent)) _exit(kBackendFailed);
}

bool PutDeviceUri(char** environment, const char* entry) {
  static constexpr char kName[] = "DEVICE_URI=";
  bool put = false;
  char** kept = environment;
  for (char** variable = environment; *variable != nullptr; ++variable) {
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

}  // namespace print_backend
