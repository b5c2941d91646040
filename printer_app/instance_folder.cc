#include "printer_app/instance_folder.h"

#include <cups/cups.h>
#include <stdlib.h>

namespace printer_app {

std::string DefaultFolder(uid_t uid, const Home& home) {
  if (uid == 0) return std::string(kSystemFolder);
  std::string state = home.xdg_state_home;
  if (state.empty() || state[0] != '/') {
    if (home.home.empty())
      return "/tmp/" + std::string(kApplicationName) + "-" +
             std::to_string(uid);
    state = home.home + "/.local/state";
  }
  return state + "/" + std::string(kApplicationName);
}

namespace {

// Calls each(NAME=VALUE list) for each -o, and returns the first argument
// that is neither an option nor an option's value, read as libpappl reads
// a command line: -o takes the next argument, as do d, h, j, m, n, t, u
// and v, each in turn in a group of letters.
template <typename EachOptions>
std::string_view ReadArguments(int argc, char** argv, EachOptions each) {
  std::string_view first;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--") break;
    if (argument.size() < 2 || argument[0] != '-' || argument[1] == '-') {
      if (first.empty() && argument != "-") first = argument;
      continue;
    }
    for (char letter : argument.substr(1)) {
      if (std::string_view("dhjmntuv").find(letter) != std::string_view::npos) {
        ++i;
      } else if (letter == 'o' && i + 1 < argc) {
        each(argv[++i]);
      }
    }
  }
  return first;
}

}  // namespace

std::string OptionValue(int argc, char** argv, std::string_view name) {
  std::string found;
  std::string wanted(name);
  ReadArguments(argc, argv, [&](const char* list) {
    cups_option_t* options = nullptr;
    int count = cupsParseOptions(list, 0, &options);
    if (const char* value = cupsGetOption(wanted.c_str(), count, options))
      found = value;
    cupsFreeOptions(count, options);
  });
  return found;
}

std::string PrivateServerFolder(uid_t uid) {
  const char* folder = getenv(uid == 0 ? "SNAP_COMMON" : "TMPDIR");
  return folder != nullptr && folder[0] == '/' ? folder : "";
}

std::string SubCommand(int argc, char** argv) {
  std::string_view first = ReadArguments(argc, argv, [](const char*) {});
  return first.empty() ? "submit" : std::string(first);
}

std::string StateFile(std::string_view folder) {
  return std::string(folder) + "/" + std::string(kApplicationName) + ".state";
}

std::string SocketFile(std::string_view folder, uid_t uid) {
  std::string name(kApplicationName);
  if (uid != 0) name += std::to_string(uid);
  return std::string(folder) + "/" + name + ".sock";
}

void SetFolderEnvironment(std::string_view folder,
                          std::string_view root_folder) {
  // A user's socket is $TMPDIR/NAMEuid.sock to libpappl, root's
  // $SNAP_COMMON/NAME.sock when that is set (else /run/NAME.sock).
  setenv("TMPDIR", std::string(folder).c_str(), 1);
  setenv("SNAP_COMMON", std::string(root_folder).c_str(), 1);
}

}  // namespace printer_app
