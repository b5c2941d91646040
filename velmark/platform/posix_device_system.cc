#include "platform/posix_device_system.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "device_io/diagnostic.h"
#include "device_io/socket_address.h"

namespace velmark {
namespace {

constexpr std::string_view kPrinterDevice = "lpt1";
constexpr std::string_view kStandardInputName = "standard input";
constexpr std::string_view kStandardOutputName = "standard output";

// One buffer for every file: far more than a channel's block, so that a
// document goes out at the speed the devices allow.
constexpr std::size_t kCopyBufferSize = 128 * 1024;
char copy_buffer[kCopyBufferSize];

void CopyReason(const device_io::Reason& reason, FailureReason& why) {
  why.Assign(reason.view());
}

// The name as velmark's texts give it: "lpt1" for "lpt1:".
std::string_view DeviceName(std::string_view name) {
  if (name.ends_with(':')) name.remove_suffix(1);
  return name;
}

bool Identify(int fd, const char* path, dev_t& device, ino_t& inode) {
  struct stat info {};
  int result = path == nullptr ? fstatat(fd, "", &info, AT_EMPTY_PATH)
                               : fstatat(AT_FDCWD, path, &info, 0);
  if (result != 0) return false;
  device = info.st_dev;
  inode = info.st_ino;
  return true;
}

// A path the target names, or none: a command or a network printer.
const char* PathOf(const char* target) {
  std::string_view text = target;
  if (text.starts_with('|') || device_io::IsSocketName(text)) return nullptr;
  return target;
}

// Reads once, waiting for a standard input that is set not to block.
ssize_t ReadSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    ssize_t got = read(fd, buffer, size);
    if (got >= 0 || errno == EINTR) {
      if (got >= 0) return got;
      continue;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    pollfd readable{fd, POLLIN, 0};
    if (poll(&readable, 1, -1) < 0 && errno != EINTR) return -1;
  }
}

}  // namespace

PosixDeviceSystem::~PosixDeviceSystem() {
  for (std::size_t i = 0; i < file_count_; ++i) {
    if (files_[i].fd > STDERR_FILENO) close(files_[i].fd);
  }
}

PosixDeviceSystem::FileIdentity PosixDeviceSystem::PrinterIdentity() const {
  FileIdentity identity;
  const char* path = nullptr;
  if (output_named_ && output_ == device_io::kStandardOutputName) {
    identity.known =
        Identify(STDOUT_FILENO, nullptr, identity.device, identity.inode);
    return identity;
  }
  if (output_named_ && device_io::FindDevice(output_) == nullptr)
    path = PathOf(output_);
  else
    path = PathOf(printer_binding_.target);
  if (path != nullptr)
    identity.known = Identify(-1, path, identity.device, identity.inode);
  return identity;
}

Readiness PosixDeviceSystem::ReadyDevices(const RunDevices& devices) {
  output_named_ = devices.output_named;
  output_ = devices.output.data();  // one of the arguments, or its tail
  if (output_named_) {
    device_io::Reason why;
    if (!device_io::CheckOutputName(devices.output, &why)) {
      device_io::DiagnosticLine line("velmark");
      device_io::WriteStandardError(line.Field("output ")
                                        .Quoted(devices.output)
                                        .Text(": ")
                                        .Text(why.view())
                                        .Finish());
      return Readiness::kRefused;
    }
  }
  const device_io::DeviceDefault* printer =
      output_named_ ? device_io::FindDevice(output_)
                    : device_io::FindDevice(kPrinterDevice);
  if (printer != nullptr) printer_binding_ = device_io::BindingOf(*printer);

  FileIdentity identity = PrinterIdentity();
  FileIdentity standard_output;
  standard_output.known = Identify(
      STDOUT_FILENO, nullptr, standard_output.device, standard_output.inode);
  printer_is_standard_output_ = identity.known && standard_output.known &&
                                identity.device == standard_output.device &&
                                identity.inode == standard_output.inode;
  for (const char* name : devices.files) {
    if (!OpenFileToPrint(name, identity)) return Readiness::kFailed;
  }
  return Readiness::kReady;
}

bool PosixDeviceSystem::OpenFileToPrint(const char* name,
                                        const FileIdentity& printer) {
  device_io::Reason why;
  bool standard_input = std::string_view(name) == kStandardStream;
  int fd = standard_input ? STDIN_FILENO
                          : open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  struct stat info {};
  if (fd < 0 || fstatat(fd, "", &info, AT_EMPTY_PATH) != 0) {
    why.SetErrno(errno);
  } else if (S_ISDIR(info.st_mode)) {
    why.SetErrno(EISDIR);
  } else if (printer.known && info.st_dev == printer.device &&
             info.st_ino == printer.inode && !S_ISCHR(info.st_mode)) {
    // A device (/dev/null, a terminal) can be read and written at once;
    // a file would be read while it is emptied or grows.
    why.Set("input file is the printer's output");
  } else {
    files_[file_count_++] = {name, fd};
    return true;
  }
  if (fd > STDERR_FILENO) close(fd);
  SayFileFailure(name, why);
  return false;
}

void PosixDeviceSystem::SayFileFailure(const char* name,
                                       const device_io::Reason& why) {
  std::string_view shown = name;
  if (shown == kStandardStream) shown = kStandardInputName;
  device_io::DiagnosticLine line("velmark");
  device_io::WriteStandardError(line.Field(shown).Field(why.view()).Finish());
}

DeviceSystem::Handle PosixDeviceSystem::Open(std::string_view name,
                                             FailureReason& why) {
  std::string_view device_name = DeviceName(name);
  bool printer = device_name == kPrinterDevice;
  const device_io::DeviceDefault* device = device_io::FindDevice(name);
  Handle handle = 0;
  while (handle < static_cast<Handle>(devices_.size()) &&
         devices_[static_cast<std::size_t>(handle)].is_open())
    ++handle;
  if (device == nullptr || handle == static_cast<Handle>(devices_.size())) {
    why.Assign(device == nullptr ? "no such device" : strerror(EMFILE));
    return kNoHandle;
  }
  device_io::Reason reason;
  device_io::Device& opened = devices_[static_cast<std::size_t>(handle)];
  // The console does not fall back to a standard output the printer has.
  device_io::OpenOptions options;
  if (printer_is_standard_output_) options.console_fallback = STDERR_FILENO;
  // lpt1's binding was looked up already, as the devices were readied.
  device_io::Binding binding = printer && printer_binding_.device == device
                                   ? printer_binding_
                                   : device_io::BindingOf(*device);
  bool ok = printer && output_named_
                ? device_io::OpenOutputName(output_, opened, &reason, nullptr,
                                            options)
                : device_io::OpenBinding(binding, opened, &reason, options);
  if (!ok) {
    CopyReason(reason, why);
    return kNoHandle;
  }
  // The names are velmark's constants or its arguments, and the bindings
  // live in the environment or the table: all for the whole run.
  if (printer && output_named_) {
    opened.SetLabel(PrinterName(), printer_binding_.device != nullptr
                                       ? printer_binding_.target
                                       : "");
  } else {
    opened.SetLabel(device_name, binding.target);
  }
  return handle;
}

bool PosixDeviceSystem::Write(Handle handle, const std::uint8_t* bytes,
                              std::size_t count, FailureReason& why) {
  device_io::Reason reason;
  if (devices_[static_cast<std::size_t>(handle)].Write(bytes, count, &reason))
    return true;
  CopyReason(reason, why);
  return false;
}

FilesSent PosixDeviceSystem::SendFiles(Handle handle, FailureReason& why) {
  device_io::Device& printer = devices_[static_cast<std::size_t>(handle)];
  for (std::size_t i = 0; i < file_count_; ++i) {
    for (;;) {
      ssize_t got = ReadSome(files_[i].fd, copy_buffer, kCopyBufferSize);
      if (got < 0) {
        device_io::Reason reason;
        reason.SetErrno(errno);
        SayFileFailure(files_[i].name, reason);
        return FilesSent::kReadFailed;
      }
      if (got == 0) break;
      device_io::Reason reason;
      if (!printer.Write(copy_buffer, static_cast<std::size_t>(got), &reason)) {
        CopyReason(reason, why);
        return FilesSent::kWriteFailed;
      }
    }
  }
  return FilesSent::kSent;
}

bool PosixDeviceSystem::Close(Handle handle, FailureReason& why) {
  device_io::Reason reason;
  if (devices_[static_cast<std::size_t>(handle)].Close(&reason)) return true;
  CopyReason(reason, why);
  return false;
}

std::string_view PosixDeviceSystem::PrinterName() const {
  if (!output_named_) return kPrinterDevice;
  if (std::string_view(output_) == device_io::kStandardOutputName)
    return kStandardOutputName;
  return output_;
}

void PosixDeviceSystem::ExplainFailure(std::string_view name,
                                       std::string_view reason) {
  name = DeviceName(name);
  device_io::DiagnosticLine line("velmark");
  if (name == kPrinterDevice && output_named_) {
    line.Field(PrinterName());
    if (printer_binding_.device != nullptr) line.Field(printer_binding_.target);
  } else {
    line.Field(name);
    if (const device_io::DeviceDefault* device = device_io::FindDevice(name))
      line.Field(device_io::BindingOf(*device).target);
  }
  device_io::WriteStandardError(line.Field(reason).Finish());
}

void PosixDeviceSystem::ExplainRefusal(const Refusal& refusal,
                                       std::string_view usage) {
  device_io::DiagnosticLine line("velmark");
  line.Field(refusal.what);
  if (refusal.quotes_typed) {
    std::array<char, 2> storage;
    line.Quoted(refusal.Typed(storage));
  }
  device_io::WriteStandardError(line.Text(refusal.detail.view()).Finish());
  device_io::WriteStandardError(usage);
}

void PosixDeviceSystem::WriteStandardError(std::string_view text) {
  device_io::WriteStandardError(text);
}

std::span<const char* const> PosixDeviceSystem::Arguments() {
  // A program may be started with no arguments at all, not even its name.
  if (argc_ < 1) return {};
  return {argv_ + 1, static_cast<std::size_t>(argc_ - 1)};
}

std::string_view PosixDeviceSystem::Variable(const char* name) {
  const char* value = getenv(name);
  return value == nullptr ? std::string_view() : value;
}

void PosixDeviceSystem::WriteStandardOutput(std::string_view text) {
  device_io::WriteFully(STDOUT_FILENO, text.data(), text.size(), nullptr);
}

void PosixDeviceSystem::WriteFailureReport(std::string_view report) {
  device_io::WriteFully(
      printer_is_standard_output_ ? STDERR_FILENO : STDOUT_FILENO,
      report.data(), report.size(), nullptr);
}

}  // namespace velmark
