/*
 * Works out from the server's configuration and its backend folder how a printer's backend is to
 * be run. One path reads the User and Group names line by line, starting from defaults, and turns
 * them into ids through the number parser or the system's user and group databases. The other
 * judges a backend by its file's mode and owner. Failures are told in why, and the results are for
 * use only after success.
 */
#include "print_backend/server_settings.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "device_io/ascii.h"
#include "device_io/descriptor.h"
#include "print_backend/items.h"

namespace print_backend {
namespace {

void AppendError(Reason& why, int error) { why.Append(strerror(error)); }

// The value of directive in a cups-files.conf line, or none: as the
// server reads it, in any case, and a '#' starts a comment.
std::string_view DirectiveValue(std::string_view line,
                                std::string_view directive) {
  // Cut before the blanks are trimmed, so "group 9 # the server's" becomes "group 9 " and then the
  // value "9".
  line = Slice(line, 0, line.find('#'));
  while (!line.empty() && (line[0] == ' ' || line[0] == '\t'))
    line.remove_prefix(1);
  // The length test comes first because the last test reads the character after the word. That
  // character must be a blank, so "UserFile x" is not taken for User.
  if (line.size() <= directive.size() ||
      !device_io::SameIgnoringAsciiCase(Slice(line, 0, directive.size()),
                                        directive) ||
      (line[directive.size()] != ' ' && line[directive.size()] != '\t'))
    return {};
  line.remove_prefix(directive.size());
  while (!line.empty() && (line[0] == ' ' || line[0] == '\t'))
    line.remove_prefix(1);
  while (!line.empty() &&
         (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
    line.remove_suffix(1);
  return line;
}

// The names cupsd would run its backends as, from its files' settings.
struct ServerNames {
  device_io::BoundedText<64> user{std::string_view("lp")};
  device_io::BoundedText<64> group{std::string_view("lp")};
};

void ReadServerNames(std::string_view server_root, ServerNames& names) {
  Path path;
  path.Append(server_root);
  path.Append("/cups-files.conf");
  device_io::OwnedFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  // A file that cannot be opened is no error: the defaults stand.
  if (!fd.is_open()) return;
  // Settings past the first 65536 bytes are not looked at.
  std::array<char, 65536> text;
  std::size_t size = 0;
  for (;;) {
    ssize_t got = read(fd.get(), text.data() + size, text.size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    size += static_cast<std::size_t>(got);
    if (size == text.size()) break;
  }
  std::string_view rest(text.data(), size);
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    std::string_view line = Slice(rest, 0, end);
    rest = end == std::string_view::npos ? std::string_view{}
                                         : Slice(rest, end + 1);
    std::string_view value = DirectiveValue(line, "User");
    // Each later value replaces the one before: "User 7" and then "USER 65534" leave 65534. A
    // directive with no value, such as "User #0", changes nothing.
    if (!value.empty()) names.user.Assign(value);
    value = DirectiveValue(line, "Group");
    if (!value.empty()) names.group.Assign(value);
  }
}

// A number where the server takes one: a value that starts with a digit,
// read up to the first that is not one.
bool Numeric(std::string_view text, unsigned long& value) {
  // A name that starts with a digit is therefore never looked up: "12ab" gives 12. When this
  // returns false, value is untouched.
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<unsigned long>(c - '0');
  }
  return true;
}

}  // namespace

bool ReadServerUser(std::string_view server_root, ServerUser& user,
                    Reason& why) {
  ServerNames names;
  ReadServerNames(server_root, names);
  unsigned long number = 0;
  if (Numeric(names.user.view(), number)) {
    user.uid = static_cast<uid_t>(number);
  } else {
    const passwd* entry = getpwnam(names.user.c_str());
    if (entry == nullptr) {
      why.Set("the server's user '");
      why.Append(names.user.view());
      why.Append("' is none here");
      return false;
    }
    user.uid = entry->pw_uid;
  }
  if (Numeric(names.group.view(), number)) {
    user.gid = static_cast<gid_t>(number);
  } else {
    const group* entry = getgrnam(names.group.c_str());
    if (entry == nullptr) {
      why.Set("the server's group '");
      why.Append(names.group.view());
      why.Append("' is none here");
      return false;
    }
    user.gid = entry->gr_gid;
  }
  // Tested on the final uid, so it catches both "User 0" and a name whose entry has uid 0. By now
  // user is already filled in, so a caller must not use it after false.
  if (user.uid == 0) {
    why.Set("the server's user is root");
    return false;
  }
  return true;
}

BackendFound FindPrinterBackend(std::string_view server_bin,
                                std::string_view scheme, bool running_as_root,
                                BackendFile& backend, Reason& why) {
  backend.path.Clear();
  backend.path.Append(server_bin);
  backend.path.Append("/backend/");
  if (!backend.path.Append(scheme)) {
    why.Set("the backend folder's name is too long");
    return BackendFound::kMissing;
  }
  struct stat info {};
  if (stat(backend.path.c_str(), &info) != 0) {
    // Saved at once, since the calls that build the message could change errno.
    int error = errno;
    why.Set("no backend for '");
    why.Append(scheme);
    why.Append("' (");
    why.Append(backend.path.view());
    why.Append(": ");
    AppendError(why, error);
    why.Append(")");
    return BackendFound::kMissing;
  }
  // Folders and files without the owner's execute bit count as missing: mode 0644 ends here.
  if (!S_ISREG(info.st_mode) || (info.st_mode & S_IXUSR) == 0) {
    why.Set("the backend ");
    why.Append(backend.path.view());
    why.Append(" is not an executable file");
    return BackendFound::kMissing;
  }
  // Decided by the execute bit for others alone: 0700 gives true and 0755 false.
  bool root_only = (info.st_mode & S_IXOTH) == 0;
  // The owner matters here: without root, a 0700 file of another owner than root passes on and is
  // found, with as_root false.
  if (!running_as_root && root_only && info.st_uid == 0) {
    why.Set("the printer's backend ");
    why.Append(backend.path.view());
    why.Append(
        " is root's alone and runs as root, and this backend does not run as "
        "root (the server runs a backend that others may run as its own "
        "user): install this backend root's alone, mode 0700, so that the "
        "server runs it as root");
    return BackendFound::kNeedsRoot;
  }
  // Set before the last check, so it can be true even when kUnsafe is returned; it counts only
  // with kFound.
  backend.as_root = running_as_root && root_only;
  // What the server itself refuses to run as root: a file that someone
  // else could have changed.
  if (running_as_root &&
      (info.st_uid != 0 || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)) {
    why.Set("the backend ");
    why.Append(backend.path.view());
    why.Append(" is not root's alone, and is not run");
    return BackendFound::kUnsafe;
  }
  return BackendFound::kFound;
}

bool PrinterUriFits(std::string_view printer_uri,
                    std::string_view credentials) {
  // Credentials take one character more than their own length, and none when empty. With a URI of
  // 20 characters and credentials of 9, the sum is 11 for "DEVICE_URI=", 20 and 10, so 41 in all.
  std::size_t put = credentials.empty() ? 0 : credentials.size() + 1;
  return std::string_view("DEVICE_URI=").size() + printer_uri.size() + put <=
         Path::capacity();
}

}  // namespace print_backend
