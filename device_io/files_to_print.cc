#include "device_io/files_to_print.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "device_io/binding.h"
#include "device_io/document_copy.h"
#include "device_io/standard_descriptors.h"
#include "device_io/target.h"

namespace device_io {
namespace {

FileIdentity IdentityFrom(int result, const struct stat& info) {
  FileIdentity identity;
  if (result != 0) return identity;
  identity.known = true;
  identity.device = info.st_dev;
  identity.inode = info.st_ino;
  return identity;
}

// Whether a document can be read at all, false and why when it cannot: a
// descriptor open for writing only (a standard input given as 0>FILE), or
// a regular file whose first read fails (/proc/self/mem). A regular file
// is read once where its descriptor stands, which moves nothing; pipes
// and FIFOs are read when their turn comes.
bool CanBeRead(int fd, const struct stat& info, Reason* why) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_WRONLY) {
    SetErrno(why, flags < 0 ? errno : EBADF);
    return false;
  }
  if (!S_ISREG(info.st_mode)) return true;
  // By syscall(2): two library calls fewer to look up at every start.
  long offset = syscall(SYS_lseek, fd, 0L, SEEK_CUR);
  char first;
  long got;
  do {
    got = offset < 0 ? -1 : syscall(SYS_pread64, fd, &first, 1L, offset);
  } while (got < 0 && errno == EINTR);
  if (got >= 0) return true;  // an empty document is no failure
  SetErrno(why, errno);
  return false;
}

bool Readable(int fd, const struct stat& info, Reason* why) {
  if (S_ISDIR(info.st_mode)) {
    SetErrno(why, EISDIR);
    return false;
  }
  return CanBeRead(fd, info, why);
}

}  // namespace

bool DocumentCanBeRead(int fd, Reason* why) {
  struct stat info {};
  if (fstatat(fd, "", &info, AT_EMPTY_PATH) != 0) {
    SetErrno(why, errno);
    return false;
  }
  return Readable(fd, info, why);
}

FileIdentity IdentityOf(int fd) {
  struct stat info {};
  return IdentityFrom(fstatat(fd, "", &info, AT_EMPTY_PATH), info);
}

FileIdentity IdentityOf(const char* path) {
  struct stat info {};
  return IdentityFrom(fstatat(AT_FDCWD, path, &info, 0), info);
}

FileIdentity IdentityOfBound(const BoundName& bound) {
  switch (bound.target.kind) {
    case TargetKind::kStandardOutput:
      return IdentityOf(STDOUT_FILENO);
    case TargetKind::kCommand:
    case TargetKind::kSocket:
      return {};
    case TargetKind::kPath:
      break;
  }
  if (ConsoleHasNoTerminal(bound.binding)) return IdentityOf(STDOUT_FILENO);
  const char* path = bound.target.rest.data();
  return *path == '\0' ? FileIdentity() : IdentityOf(path);
}

FilesToPrint::~FilesToPrint() {
  for (std::size_t i = 0; i < count_; ++i) {
    if (files_[i].ours) OwnedFd closed(files_[i].fd);
  }
}

std::string_view FilesToPrint::shown_name(std::size_t index) const {
  return ShownFileName(files_[index].name);
}

bool FilesToPrint::Add(const char* name, const FileIdentity& printer,
                       Reason* why) {
  if (count_ == files_.size()) {
    SetErrno(why, EMFILE);
    return false;
  }
  bool standard_input = std::string_view(name) == kStandardStreamName;
  // The standard input is the shell's to close, not ours.
  OwnedFd opened;
  if (!standard_input)
    opened.Reset(open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY));
  int fd = standard_input ? STDIN_FILENO : opened.get();
  struct stat info {};
  if (standard_input && WasClosedAtStart(STDIN_FILENO)) {
    // Closed by whoever started us: an empty document is not what was
    // meant.
    SetErrno(why, EBADF);
  } else if (fd < 0 || fstatat(fd, "", &info, AT_EMPTY_PATH) != 0) {
    SetErrno(why, errno);
  } else if (!Readable(fd, info, why)) {
    // Found out before the printer is opened, so that nothing is sent.
  } else if (IdentityFrom(0, info) == printer && !S_ISCHR(info.st_mode)) {
    // A device (/dev/null, a terminal) can be read and written at once;
    // a file would be read while it is emptied or grows.
    SetText(why, "input file is the printer's output");
  } else {
    files_[count_++] = {name, fd, opened.is_open()};
    opened.Release();
    return true;
  }
  return false;
}

FilesToPrint::Outcome FilesToPrint::Send(std::size_t index, Device& device,
                                         Reason* why) {
  DeviceTarget target(device);
  return SendDocument(files_[index].fd, target, why);
}

}  // namespace device_io
