// The system libpappl runs, made by the application itself so that an
// instance keeps all it writes in its folder: the options libpappl's own
// system reads (server-port, spool-directory, listen-hostname, log-file,
// log-level, admin-group, auth-service, server-name, server-hostname,
// server-options, private-server), the state loaded from and saved in the
// folder, the drivers, the device schemes, the text filter, the check of
// a job's options, the web page's words and its footer.
#ifndef PRINTER_APP_SYSTEM_SETUP_H_
#define PRINTER_APP_SYSTEM_SETUP_H_

#include <pappl/pappl.h>

#include <string>

namespace printer_app {

// What papplMainloop hands every callback.
struct Application {
  std::string folder;  // DIR, as the command line or the default named it
  // The server, rather than a sub-command that makes a system only to
  // read its drivers: that one writes nothing and listens nowhere.
  bool serving = false;
};

// The footer of every page.
extern const char kFooterHtml[];

// papplMainloop's system callback; nullptr, said on the standard error,
// when an option is refused or the folder cannot be used.
pappl_system_t* CreateSystem(int num_options, cups_option_t* options,
                             void* application);

}  // namespace printer_app

#endif  // PRINTER_APP_SYSTEM_SETUP_H_
