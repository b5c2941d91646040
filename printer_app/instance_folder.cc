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

std::string FolderOption(int argc, char** argv) {
  std::string folder;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--") break;
    if (argument.size() < 2 || argument[0] != '-' || argument[1] == '-')
      continue;
    // A group of letters, each of those that take a value taking the next
    // argument, in turn.
    for (char letter : argument.substr(1)) {
      if (std::string_view("dhjmntuv").find(letter) != std::string_view::npos) {
        ++i;
      } else if (letter == 'o' && i + 1 < argc) {
        cups_option_t* options = nullptr;
        int count = cupsParseOptions(argv[++i], 0, &options);
        if (const char* value =
                cupsGetOption("spool-directory", count, options))
          folder = value;
        cupsFreeOptions(count, options);
      }
    }
  }
  return folder;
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
