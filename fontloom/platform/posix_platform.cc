#include "platform/posix_platform.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <initializer_list>

namespace fontloom {
namespace {

constexpr int kKeys = 0;
constexpr int kScreen = 1;
constexpr long kPauseNanoseconds = 500'000'000;  // one pause, half a second

struct DeviceName {
  std::string_view name;
  std::string_view boundAs;  // the device whose variable binds it
  const char* defaultPath;
};
constexpr std::array<DeviceName, 11> kDevices{{
    {"CON", "CON", "/dev/tty"},
    {"PRN", "LPT1", "/dev/lp0"},  // the other name of LPT1
    {"LPT1", "LPT1", "/dev/lp0"},
    {"LPT2", "LPT2", "/dev/lp1"},
    {"LPT3", "LPT3", "/dev/lp2"},
    {"AUX", "COM1", "/dev/ttyS0"},  // the other name of COM1
    {"COM1", "COM1", "/dev/ttyS0"},
    {"COM2", "COM2", "/dev/ttyS1"},
    {"COM3", "COM3", "/dev/ttyS2"},
    {"COM4", "COM4", "/dev/ttyS3"},
    {"NUL", "NUL", "/dev/null"},
}};

// "prn", "Prn:" and "PRN" are the same device; "prn.txt" is a file.
const DeviceName* FindDevice(std::string_view name) {
  if (!name.empty() && name.back() == ':') name.remove_suffix(1);
  for (const DeviceName& device : kDevices) {
    if (device.name.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) {
      char c = name[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      same = c == device.name[i];
    }
    if (same) return &device;
  }
  return nullptr;
}

bool WriteAll(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    ssize_t written = write(fd, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

int OpenPath(const char* path, int flags) {
  int fd;
  do {
    fd = open(path, flags | O_WRONLY | O_NOCTTY | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -errno;
  if (fd == 0) {
    // A handle must be greater than 0 to count as opened.
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 1);
    int error = errno;
    close(fd);
    return moved < 0 ? -error : moved;
  }
  return fd;
}

}  // namespace

void PosixPlatform::WriteScreen(std::string_view bytes) {
  for (char c : bytes) {
    if (screenCount_ == screen_.size()) FlushScreen();
    screen_[screenCount_++] = c;
  }
}

void PosixPlatform::FlushScreen() {
  // Nothing can be done about a screen that is gone.
  WriteAll(kScreen, screen_.data(), screenCount_);
  screenCount_ = 0;
}

int PosixPlatform::ReadByte() {
  FlushScreen();
  for (;;) {
    unsigned char byte = 0;
    ssize_t got = read(kKeys, &byte, 1);
    if (got == 1) return byte;
    if (got < 0 && errno == EINTR) continue;
    // 0 is the end of input; an error (EIO from a terminal that has hung
    // up) ends it too, never to be read again.
    return kEndOfInput;
  }
}

void PosixPlatform::Pause() {
  FlushScreen();
  timespec left{0, kPauseNanoseconds};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

int PosixPlatform::Open(std::string_view name) {
  const DeviceName* device = FindDevice(name);
  if (device == nullptr) {
    // A file, by the name as typed.
    std::array<char, 256> path{};
    if (name.size() >= path.size()) return -ENAMETOOLONG;
    for (std::size_t i = 0; i < name.size(); ++i) path[i] = name[i];
    return OpenPath(path.data(), O_CREAT | O_TRUNC);
  }
  std::array<char, 16> variable{};
  std::size_t at = 0;
  for (char c : std::string_view("DEVICE_")) variable[at++] = c;
  for (char c : device->boundAs) variable[at++] = c;
  const char* binding = getenv(variable.data());
  if (binding == nullptr) return OpenPath(device->defaultPath, O_APPEND);
  if (binding[0] == '|') return OpenCommand(binding + 1);
  // A regular file bound to a device is appended to, so that reopening the
  // device loses nothing sent before.
  return OpenPath(binding, O_APPEND | O_CREAT);
}

int PosixPlatform::OpenCommand(const char* command) {
  Command* slot = nullptr;
  for (Command& candidate : commands_) {
    if (candidate.fd < 0) {
      slot = &candidate;
      break;
    }
  }
  if (slot == nullptr) return -EMFILE;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return -errno;
  pid_t child = fork();
  if (child < 0) {
    int error = errno;
    close(ends[0]);
    close(ends[1]);
    return -error;
  }
  if (child == 0) {
    // The command reads the bytes on its standard input, with the terminal
    // signals of its own.
    for (int signal_number :
         {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT})
      signal(signal_number, SIG_DFL);
    // With our own standard input closed the pipe may be fd 0 already;
    // dup2 would then leave it close-on-exec.
    if (ends[0] == 0 ? fcntl(0, F_SETFD, 0) < 0 : dup2(ends[0], 0) < 0)
      _exit(127);
    execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ends[0]);
  slot->fd = ends[1];
  slot->pid = child;
  return ends[1];
}

bool PosixPlatform::Write(int handle, const std::uint8_t* bytes,
                          std::size_t count) {
  return WriteAll(handle, reinterpret_cast<const char*>(bytes), count);
}

void PosixPlatform::Close(int handle) {
  close(handle);
  for (Command& command : commands_) {
    if (command.fd != handle) continue;
    int status = 0;
    while (waitpid(command.pid, &status, 0) < 0 && errno == EINTR) {
    }
    command = Command{};
  }
}

}  // namespace fontloom
