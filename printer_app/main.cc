// printer-setup-app: the printer application of velmark's and fontloom's
// printers, libpappl's main loop with the application's system, drivers
// and folder.
#include <pappl/pappl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "device_io/bounded_text.h"
#include "printer_app/instance_folder.h"
#include "printer_app/printer_drivers.h"
#include "printer_app/system_setup.h"
#include "printer_app/usage.h"
#include "project_version.h"
#include "unix_front_end/front_end.h"
#include "unix_front_end/help.h"

int main(int argc, char** argv) {
  // The start of every front end: the standard descriptors, the wait
  // notices until the device schemes say each thread's; the signals are
  // libpappl's, which sets its own.
  constexpr unix_front_end::Program kProgram{
      .name = printer_app::kApplicationName,
      .signals = device_io::kFrameworkOwnsSignals};
  unix_front_end::Start(kProgram);
  // As the programs say theirs; libpappl's sub-commands have none.
  for (int i = 1; i < argc && strcmp(argv[i], "--") != 0; ++i) {
    if (strcmp(argv[i], "--version") == 0) {
      device_io::BoundedText<64> version;
      auto write = [&](std::string_view piece) { version.Append(piece); };
      unix_front_end::WriteVersion(write, kProgram.name);
      unix_front_end::SystemStreams streams;
      return unix_front_end::Show(kProgram.name, version.view(), streams);
    }
  }

  printer_app::Application application;
  application.folder = printer_app::FolderOption(argc, argv);
  application.serving = printer_app::SubCommand(argc, argv) == "server";
  uid_t uid = getuid();
  // A private server is started by a sub-command, in the folder where it
  // looks for the server.
  if (application.folder.empty() && application.serving &&
      !printer_app::OptionValue(argc, argv, "private-server").empty())
    application.folder = printer_app::PrivateServerFolder(uid);
  bool named = !application.folder.empty();
  if (!named) {
    const char* home = getenv("HOME");
    const char* state = getenv("XDG_STATE_HOME");
    application.folder = printer_app::DefaultFolder(
        uid, {home != nullptr ? home : "", state != nullptr ? state : ""});
  }
  printer_app::SetFolderEnvironment(
      application.folder,
      named ? application.folder : std::string(printer_app::kSystemFolder));

  static std::vector<pappl_pr_driver_t> drivers = printer_app::PapplDrivers();
  return papplMainloop(argc, argv, kProjectVersion, printer_app::kFooterHtml,
                       static_cast<int>(drivers.size()), drivers.data(),
                       printer_app::AutoAddDriver, printer_app::FillDriverData,
                       nullptr, nullptr, printer_app::CreateSystem,
                       printer_app::ShowUsage, &application);
}
