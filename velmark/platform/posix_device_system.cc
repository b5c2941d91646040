#include "platform/posix_device_system.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmark {
namespace {

struct DefaultBinding {
  std::string_view device;
  const char* path;
};
constexpr std::array<DefaultBinding, 2> kDefaultBindings{{
    {"con", "/dev/tty"},  // the terminal itself, whatever stdout is
    {"lpt1", "/dev/lp0"},
}};

// The part of a name before its colon.
std::string_view DeviceOf(std::string_view name) {
  std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name
                                         : std::string_view(name.data(), colon);
}

bool SameDevice(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

struct Binding {
  const char* target = nullptr;  // path, or "|command"
  bool fromEnvironment = false;
};

Binding BindingOf(std::string_view name) {
  std::string_view device = DeviceOf(name);
  std::array<char, 64> variable{};
  constexpr std::string_view kPrefix = "DEVICE_";
  if (kPrefix.size() + device.size() < variable.size()) {
    std::size_t at = 0;
    for (char c : kPrefix) variable[at++] = c;
    for (char c : device)
      variable[at++] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    if (const char* value = getenv(variable.data())) return {value, true};
  }
  for (const DefaultBinding& binding : kDefaultBindings) {
    if (SameDevice(binding.device, device)) return {binding.path, false};
  }
  return {};
}

bool WriteAll(int fd, const char* bytes, std::size_t count, int& error) {
  while (count > 0) {
    ssize_t written = write(fd, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

void Append(std::array<char, 512>& line, std::size_t& at,
            std::string_view text) {
  for (char c : text) {
    if (at + 1 < line.size()) line[at++] = c;
  }
}

}  // namespace

DeviceSystem::Handle PosixDeviceSystem::Open(std::string_view name) {
  lastErrno_ = 0;
  lastWaitStatus_ = 0;
  Handle handle = 0;
  while (handle < static_cast<Handle>(devices_.size()) &&
         devices_[static_cast<std::size_t>(handle)].fd >= 0)
    ++handle;
  if (handle == static_cast<Handle>(devices_.size())) {
    lastErrno_ = EMFILE;
    return kNoHandle;
  }
  OpenDevice& device = devices_[static_cast<std::size_t>(handle)];

  Binding binding = BindingOf(name);
  if (binding.target == nullptr) {
    lastErrno_ = ENODEV;
    return kNoHandle;
  }
  if (binding.target[0] == '|') {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
      lastErrno_ = errno;
      return kNoHandle;
    }
    pid_t child = fork();
    if (child < 0) {
      lastErrno_ = errno;
      close(ends[0]);
      close(ends[1]);
      return kNoHandle;
    }
    if (child == 0) {
      // The command gets the bytes on its standard input and a SIGPIPE of
      // its own, as a shell would give it.
      signal(SIGPIPE, SIG_DFL);
      // With our own standard input closed the pipe may be fd 0 already;
      // dup2 would then leave it close-on-exec.
      if (ends[0] == 0 ? fcntl(0, F_SETFD, 0) < 0 : dup2(ends[0], 0) < 0)
        _exit(127);
      execl("/bin/sh", "sh", "-c", binding.target + 1,
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(ends[0]);
    device.fd = ends[1];
    device.command = child;
    return handle;
  }
  // A binding of one's own may name a file to be created; the defaults are
  // device nodes, which are never created as plain files.
  int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC;
  if (binding.fromEnvironment) flags |= O_CREAT;
  int fd;
  do {
    fd = open(binding.target, flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    lastErrno_ = errno;
    return kNoHandle;
  }
  device.fd = fd;
  device.command = -1;
  return handle;
}

bool PosixDeviceSystem::Write(Handle handle, const std::uint8_t* bytes,
                              std::size_t count) {
  int error = 0;
  if (WriteAll(devices_[static_cast<std::size_t>(handle)].fd,
               reinterpret_cast<const char*>(bytes), count, error))
    return true;
  lastErrno_ = error;
  lastWaitStatus_ = 0;
  return false;
}

// A failure here replaces the reason only when the close fails itself, so
// that a refused last block keeps its own reason.
bool PosixDeviceSystem::Close(Handle handle) {
  OpenDevice& device = devices_[static_cast<std::size_t>(handle)];
  bool ok = true;
  // A printer may refuse the last bytes only now (EIO on close); EINTR
  // leaves the descriptor closed on Linux, so it is not retried.
  if (close(device.fd) != 0 && errno != EINTR) {
    lastErrno_ = errno;
    lastWaitStatus_ = 0;
    ok = false;
  }
  if (device.command > 0) {
    int status = 0;
    pid_t waited;
    do {
      waited = waitpid(device.command, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited < 0) {
      lastErrno_ = errno;
      lastWaitStatus_ = 0;
      ok = false;
    } else if (status != 0) {
      lastWaitStatus_ = status;
      ok = false;
    }
  }
  device = OpenDevice{};
  return ok;
}

void PosixDeviceSystem::ExplainFailure(std::string_view name) {
  std::array<char, 512> line{};
  std::size_t at = 0;
  Binding binding = BindingOf(name);
  Append(line, at, "velmark: ");
  Append(line, at, DeviceOf(name));
  Append(line, at, ": ");
  if (binding.target == nullptr) {
    Append(line, at, "no binding: ");
  } else {
    Append(line, at, binding.target);
    Append(line, at, ": ");
  }
  if (lastWaitStatus_ != 0) {
    std::array<char, 12> digits{};
    int value = WIFSIGNALED(lastWaitStatus_) ? WTERMSIG(lastWaitStatus_)
                                             : WEXITSTATUS(lastWaitStatus_);
    std::size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0 && count < digits.size());
    Append(line, at,
           WIFSIGNALED(lastWaitStatus_) ? "command killed by signal "
                                        : "command exited with status ");
    while (count > 0) Append(line, at, {&digits[--count], 1});
  } else {
    Append(line, at, strerror(lastErrno_));
  }
  Append(line, at, "\n");
  int ignored = 0;
  WriteAll(2, line.data(), at, ignored);
}

bool PosixDeviceSystem::TakeCommandText(CommandText& text) {
  text.Clear();
  for (int i = 1; i < argc_; ++i) {
    if (i > 1 && !text.Append(" ")) return false;
    if (!text.Append(argv_[i])) return false;
  }
  return true;
}

void PosixDeviceSystem::WriteStandardOutput(std::string_view text) {
  int ignored = 0;
  WriteAll(1, text.data(), text.size(), ignored);
}

}  // namespace velmark
