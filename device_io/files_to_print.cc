#include "device_io/files_to_print.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "device_io/binding.h"
#include "device_io/socket_address.h"
#include "device_io/standard_descriptors.h"

namespace device_io {
namespace {

// One buffer for every file: far more than a channel's block, so that a
// document goes out at the speed the devices allow.
constexpr std::size_t kCopyBufferSize = 128 * 1024;
char copy_buffer[kCopyBufferSize];

FileIdentity IdentityFrom(int result, const struct stat& info) {
  FileIdentity identity;
  if (result != 0) return identity;
  identity.known = true;
  identity.device = info.st_dev;
  identity.inode = info.st_ino;
  return identity;
}

// Reads once, waiting for a standard input that is set not to block: its
// file description is shared with the shell, so it stays as it is.
ssize_t ReadSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t got = read(fd, buffer, size);
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    pollfd readable{fd, POLLIN, 0};
    if (poll(&readable, 1, -1) < 0 && errno != EINTR) return -1;
  }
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

}  // namespace

FileIdentity IdentityOf(int fd) {
  struct stat info {};
  return IdentityFrom(fstatat(fd, "", &info, AT_EMPTY_PATH), info);
}

FileIdentity IdentityOf(const char* path) {
  struct stat info {};
  return IdentityFrom(fstatat(AT_FDCWD, path, &info, 0), info);
}

FileIdentity IdentityOfTarget(const char* target) {
  std::string_view text = target;
  if (text.empty() || text.starts_with('|') || IsSocketName(text)) return {};
  return IdentityOf(target);
}

FileIdentity IdentityOfBinding(const Binding& binding) {
  if (ConsoleHasNoTerminal(binding)) return IdentityOf(STDOUT_FILENO);
  return IdentityOfTarget(binding.target);
}

FileIdentity IdentityOfOutputName(const char* name) {
  if (name == kStandardOutputName) return IdentityOf(STDOUT_FILENO);
  if (const DeviceDefault* device = FindDevice(name))
    return IdentityOfBinding(BindingOf(*device));
  return IdentityOfTarget(name);
}

FilesToPrint::~FilesToPrint() {
  for (std::size_t i = 0; i < count_; ++i) {
    if (files_[i].fd > STDERR_FILENO) close(files_[i].fd);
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
  bool standard_input = std::string_view(name) == kStandardInputName;
  int fd = standard_input ? STDIN_FILENO
                          : open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  struct stat info {};
  if (standard_input && WasClosedAtStart(STDIN_FILENO)) {
    // Closed by whoever started us: an empty document is not what was
    // meant.
    SetErrno(why, EBADF);
  } else if (fd < 0 || fstatat(fd, "", &info, AT_EMPTY_PATH) != 0) {
    SetErrno(why, errno);
  } else if (S_ISDIR(info.st_mode)) {
    SetErrno(why, EISDIR);
  } else if (!CanBeRead(fd, info, why)) {
    // Found out before the printer is opened, so that nothing is sent.
  } else if (IdentityFrom(0, info) == printer && !S_ISCHR(info.st_mode)) {
    // A device (/dev/null, a terminal) can be read and written at once;
    // a file would be read while it is emptied or grows.
    SetText(why, "input file is the printer's output");
  } else {
    files_[count_++] = {name, fd};
    return true;
  }
  if (fd > STDERR_FILENO) close(fd);
  return false;
}

FilesToPrint::Outcome FilesToPrint::Send(std::size_t index, Device& device,
                                         Reason* why) {
  switch (device.CopyFrom(files_[index].fd, why)) {
    case Device::Copied::kAll:
      return Outcome::kSent;
    case Device::Copied::kFailed:
      return Outcome::kWriteFailed;
    case Device::Copied::kNotHere:
      break;
  }
  for (;;) {
    ssize_t got = ReadSome(files_[index].fd, copy_buffer, kCopyBufferSize);
    if (got < 0) {
      SetErrno(why, errno);
      return Outcome::kReadFailed;
    }
    if (got == 0) return Outcome::kSent;
    if (!device.Write(copy_buffer, static_cast<std::size_t>(got), why))
      return Outcome::kWriteFailed;
  }
}

}  // namespace device_io
