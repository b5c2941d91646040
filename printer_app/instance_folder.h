// Where an instance keeps everything it writes: its folder, DIR, holds
// its state file, its spool and its local socket, and nothing is written
// outside it. DIR is named by "-o spool-directory=DIR", to the server and
// to the sub-commands alike; without it, it is the system's folder for
// root and one in the user's state folder for others. libpappl names the
// socket and looks for it by where the sub-commands run (root's in /run,
// others' in the temporary folder), so the environment tells it DIR
// before it starts: the server listens there, and a sub-command finds it
// there, or starts a private server of its own there.
#ifndef PRINTER_APP_INSTANCE_FOLDER_H_
#define PRINTER_APP_INSTANCE_FOLDER_H_

#include <sys/types.h>

#include <string>
#include <string_view>

namespace printer_app {

inline constexpr std::string_view kApplicationName = "printer-setup-app";
// The system's instance, as the packaged unit runs it.
inline constexpr std::string_view kSystemFolder =
    "/var/spool/printer-setup-app";

// What the environment says of a user's folders.
struct Home {
  std::string home;            // $HOME
  std::string xdg_state_home;  // $XDG_STATE_HOME
};

// DIR when no "-o spool-directory" names it.
std::string DefaultFolder(uid_t uid, const Home& home);

// The value of the last "-o NAME=VALUE" of name among the command line's
// options, read as libpappl reads them (-o takes the next argument, a list
// of NAME=VALUE); empty when none.
std::string OptionValue(int argc, char** argv, std::string_view name);

// DIR as "-o spool-directory=DIR" names it; empty when it does not.
inline std::string FolderOption(int argc, char** argv) {
  return OptionValue(argc, argv, "spool-directory");
}

// The folder of a private server that libpappl started for a sub-command
// that found no server: where that sub-command looks for it, as the
// environment it was given says (see SetFolderEnvironment); empty when it
// says nothing.
std::string PrivateServerFolder(uid_t uid);

// The sub-command of the command line, its first argument that is neither
// an option nor an option's value ("submit" when there is none).
std::string SubCommand(int argc, char** argv);

// The state file in DIR.
std::string StateFile(std::string_view folder);

// The socket in DIR of an instance run by uid, as libpappl names it.
std::string SocketFile(std::string_view folder, uid_t uid);

// Tells libpappl, through the environment it reads, that this process's
// server listens in folder and its sub-commands look there (for their
// user's instance, then root's); the system folder is where a user's
// sub-commands look for root's, when no folder was named.
void SetFolderEnvironment(std::string_view folder,
                          std::string_view root_folder);

}  // namespace printer_app

#endif  // PRINTER_APP_INSTANCE_FOLDER_H_
