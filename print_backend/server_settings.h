// What the print server's own settings say about running a backend: the
// user it runs the unprivileged ones as, and where it keeps them and which
// it runs as root. (device_io's BecomeUser gives up root as it does.)
#ifndef PRINT_BACKEND_SERVER_SETTINGS_H_
#define PRINT_BACKEND_SERVER_SETTINGS_H_

#include <sys/types.h>

#include <cstdint>
#include <string_view>

#include "device_io/bounded_text.h"
#include "device_io/reason.h"

namespace print_backend {

using device_io::Reason;
using Path = device_io::BoundedText<4096>;

// The user and group the server runs its unprivileged backends as: its
// User and Group, lp and lp unless cups-files.conf says otherwise.
struct ServerUser {
  uid_t uid = 0;
  gid_t gid = 0;
};
// From server_root's cups-files.conf (the server's own folder, not the
// job's); false, and why, when the user or the group is none here.
bool ReadServerUser(std::string_view server_root, ServerUser& user,
                    Reason& why);

// Where the server keeps the backend of scheme, and whether it runs it
// as root: when we run as root, and its file is not executable by others.
// One that is root's alone, which the server would run as root alone,
// cannot be run when we do not run as root.
struct BackendFile {
  Path path;
  bool as_root = false;
};
enum class BackendFound : std::uint8_t {
  kFound,
  kMissing,
  kUnsafe,
  kNeedsRoot
};
BackendFound FindPrinterBackend(std::string_view server_bin,
                                std::string_view scheme, bool running_as_root,
                                BackendFile& backend, Reason& why);

// Whether a printer's URI, with the credentials put in it, fits its
// backend's DEVICE_URI.
bool PrinterUriFits(std::string_view printer_uri, std::string_view credentials);

// The exit statuses of the server's backends.
enum BackendStatus : int {
  kBackendOk = 0,
  kBackendFailed = 1,
  kBackendStop = 4,
  kBackendCancel = 5,
};

}  // namespace print_backend

#endif  // PRINT_BACKEND_SERVER_SETTINGS_H_
