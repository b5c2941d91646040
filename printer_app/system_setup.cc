#include "printer_app/system_setup.h"

#include <errno.h>
#include <grp.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "printer_app/devices.h"
#include "printer_app/instance_folder.h"
#include "printer_app/job_check.h"
#include "printer_app/print_job.h"
#include "printer_app/printer_drivers.h"

namespace printer_app {

const char kFooterHtml[] =
    "printer-setup-app: velmark's and fontloom's printers for any computer "
    "or phone, in the printer's own fonts. The codes are the programs' "
    "own.";

namespace {

struct Level {
  std::string_view name;
  pappl_loglevel_t level;
};
constexpr Level kLevels[] = {{"fatal", PAPPL_LOGLEVEL_FATAL},
                             {"error", PAPPL_LOGLEVEL_ERROR},
                             {"warn", PAPPL_LOGLEVEL_WARN},
                             {"info", PAPPL_LOGLEVEL_INFO},
                             {"debug", PAPPL_LOGLEVEL_DEBUG}};

struct ServerOption {
  std::string_view name;
  pappl_soptions_t set;
  pappl_soptions_t clear;
};
// libpappl's own server-options, read as its own system reads them.
constexpr ServerOption kServerOptions[] = {
    {"none", 0, ~0u},
    {"dnssd-host", PAPPL_SOPTIONS_DNSSD_HOST, 0},
    {"no-multi-queue", 0, PAPPL_SOPTIONS_MULTI_QUEUE},
    {"raw-socket", PAPPL_SOPTIONS_RAW_SOCKET, 0},
    {"usb-printer", PAPPL_SOPTIONS_USB_PRINTER, 0},
    {"no-web-interface", 0, PAPPL_SOPTIONS_WEB_INTERFACE},
    {"web-log", PAPPL_SOPTIONS_WEB_LOG, 0},
    {"web-network", PAPPL_SOPTIONS_WEB_NETWORK, 0},
    {"web-remote", PAPPL_SOPTIONS_WEB_REMOTE, 0},
    {"web-security", PAPPL_SOPTIONS_WEB_SECURITY, 0},
    {"no-tls", PAPPL_SOPTIONS_NO_TLS, PAPPL_SOPTIONS_WEB_TLS},
};

const char* Option(const char* name, int count, cups_option_t* options) {
  return cupsGetOption(name, count, options);
}

bool Refuse(const char* format, const char* value) {
  fprintf(stderr, "%s: ", kApplicationName.data());
  fprintf(stderr, format, value);
  fputc('\n', stderr);
  return false;
}

bool ReadLevel(const char* value, pappl_loglevel_t& level) {
  if (value == nullptr) return true;
  for (const Level& each : kLevels) {
    if (each.name == value) {
      level = each.level;
      return true;
    }
  }
  return Refuse("bad 'log-level' value '%s' (fatal, error, warn, info, debug)",
                value);
}

bool ReadServerOptions(const char* value, pappl_soptions_t& options) {
  if (value == nullptr) return true;
  std::string_view list = value;
  while (!list.empty()) {
    std::size_t comma = list.find(',');
    std::string_view name = list.substr(0, comma);
    bool known = false;
    for (const ServerOption& each : kServerOptions) {
      if (each.name == name) {
        options = (options & ~each.clear) | each.set;
        known = true;
      }
    }
    if (!known) return Refuse("unknown 'server-options' value '%s'", value);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return true;
}

bool ReadPort(const char* value, int& port) {
  if (value == nullptr) return true;
  char* end = nullptr;
  errno = 0;
  long number = strtol(value, &end, 10);
  if (*value == '\0' || *end != '\0' || errno != 0 || number < 0 ||
      number > 65535)
    return Refuse("bad 'server-port' value '%s'", value);
  port = static_cast<int>(number);
  return true;
}

// The folder, made when missing (0700: the instance's alone), and kept to
// root and the admin group when there is one, so that only they reach its
// socket, which libpappl leaves open to all.
bool ReadyFolder(const std::string& folder, const char* admin_group) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    fprintf(stderr, "%s: %s: %s\n", kApplicationName.data(), folder.c_str(),
            strerror(errno));
    return false;
  }
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
      access(folder.c_str(), W_OK | X_OK) != 0) {
    fprintf(stderr, "%s: %s: %s\n", kApplicationName.data(), folder.c_str(),
            errno != 0 ? strerror(errno) : "not a folder");
    return false;
  }
  if (admin_group != nullptr) {
    group* entry = getgrnam(admin_group);
    if (entry == nullptr) {
      return Refuse("no group '%s' (admin-group)", admin_group);
    }
    if (chown(folder.c_str(), static_cast<uid_t>(-1), entry->gr_gid) != 0 ||
        chmod(folder.c_str(), 0750) != 0) {
      fprintf(stderr, "%s: %s: %s\n", kApplicationName.data(), folder.c_str(),
              strerror(errno));
      return false;
    }
  }
  return true;
}

bool SaveState(pappl_system_t* system, void* state_file) {
  return papplSystemSaveState(system, static_cast<const char*>(state_file));
}

}  // namespace

pappl_system_t* CreateSystem(int num_options, cups_option_t* options,
                             void* context) {
  auto* application = static_cast<Application*>(context);
  pappl_soptions_t server_options = PAPPL_SOPTIONS_MULTI_QUEUE |
                                    PAPPL_SOPTIONS_WEB_INTERFACE |
                                    PAPPL_SOPTIONS_WEB_TLS;
  pappl_loglevel_t level = PAPPL_LOGLEVEL_WARN;
  int port = 0;
  if (!ReadLevel(Option("log-level", num_options, options), level) ||
      !ReadServerOptions(Option("server-options", num_options, options),
                         server_options) ||
      !ReadPort(Option("server-port", num_options, options), port))
    return nullptr;
  const char* admin_group = Option("admin-group", num_options, options);
  if (application->serving && !ReadyFolder(application->folder, admin_group))
    return nullptr;

  const char* name = Option("server-name", num_options, options);
  const char* log_file = Option("log-file", num_options, options);
  bool private_server =
      Option("private-server", num_options, options) != nullptr;
  // The log on the standard error unless told (libpappl's own default is a
  // file of its process's number in the temporary folder); a private
  // server's, started in the background, in its folder.
  std::string log_file_name = "-";
  if (application->serving && log_file != nullptr) {
    log_file_name = log_file;
  } else if (application->serving && private_server) {
    log_file_name = application->folder + "/printer-setup-app.log";
  }
  pappl_system_t* system = papplSystemCreate(
      server_options, name != nullptr ? name : kApplicationName.data(), port,
      "_print,_universal",
      // libpappl makes its spool folder: a sub-command's system is given
      // one that is there, and writes nothing to it.
      application->serving ? application->folder.c_str() : "/tmp",
      log_file_name.c_str(), level,
      Option("auth-service", num_options, options), false);
  if (system == nullptr) return nullptr;
  if (admin_group != nullptr) papplSystemSetAdminGroup(system, admin_group);
  if (const char* host = Option("server-hostname", num_options, options))
    papplSystemSetHostName(system, host);
  // A private server, started by a sub-command that found none, answers
  // on its socket alone. Others on loopback unless told: "*" is every
  // address.
  if (application->serving && !private_server) {
    const char* listen = Option("listen-hostname", num_options, options);
    if (listen == nullptr) listen = "localhost";
    if (!papplSystemAddListeners(system,
                                 strcmp(listen, "*") == 0 ? nullptr : listen)) {
      fprintf(stderr, "%s: cannot listen on '%s'\n", kApplicationName.data(),
              listen);
      papplSystemDelete(system);
      return nullptr;
    }
  }
  papplSystemSetFooterHTML(system, kFooterHtml);
  static std::vector<pappl_pr_driver_t> drivers = PapplDrivers();
  papplSystemSetPrinterDrivers(system, static_cast<int>(drivers.size()),
                               drivers.data(), AutoAddDriver, nullptr,
                               FillDriverData, application);
  static const std::string strings = OptionStrings();
  papplSystemAddStringsData(system, "/en.strings", "en", strings.c_str());
  AddDeviceSchemes();
  // Raw jobs the server could not name, and text to a printer of another
  // format, go the way of the driver's own format.
  for (const char* format : DriverFormats()) {
    papplSystemAddMIMEFilter(system, "application/octet-stream", format,
                             PrintFilteredJob, nullptr);
    if (strcmp(format, "text/plain") != 0)
      papplSystemAddMIMEFilter(system, "text/plain", format, PrintFilteredJob,
                               nullptr);
  }
  // The check of a job's options: see pappl_guards.cc.
  papplSystemSetOperationCallback(system, CheckRequest, nullptr);

  if (!application->serving) return system;
  static std::string state_file;
  state_file = StateFile(application->folder);
  papplSystemSetSaveCallback(system, SaveState, state_file.data());
  papplSystemLoadState(system, state_file.c_str());
  return system;
}

}  // namespace printer_app
