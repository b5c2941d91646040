#include "platform/posix_device_system.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "device_io/binding.h"
#include "device_io/diagnostic.h"

namespace velmark {
namespace {

constexpr std::array<device_io::DeviceDefault, 2> kDevices{{
    // The terminal itself, whatever standard output is.
    {"CON", "CON", "/dev/tty", true},
    {"LPT1", "LPT1", "/dev/lp0"},
}};

void Keep(const device_io::Reason& reason, FailureReason& why) {
  why.Assign(reason.view());
}

}  // namespace

DeviceSystem::Handle PosixDeviceSystem::Open(std::string_view name,
                                             FailureReason& why) {
  const device_io::DeviceDefault* device =
      device_io::FindDevice(kDevices, name);
  Handle handle = 0;
  while (handle < static_cast<Handle>(devices_.size()) &&
         devices_[static_cast<std::size_t>(handle)].is_open())
    ++handle;
  if (device == nullptr || handle == static_cast<Handle>(devices_.size())) {
    why.Assign(device == nullptr ? "no such device" : strerror(EMFILE));
    return kNoHandle;
  }
  device_io::Reason reason;
  if (!device_io::OpenBinding(device_io::BindingOf(*device),
                              devices_[static_cast<std::size_t>(handle)],
                              &reason)) {
    Keep(reason, why);
    return kNoHandle;
  }
  return handle;
}

bool PosixDeviceSystem::Write(Handle handle, const std::uint8_t* bytes,
                              std::size_t count, FailureReason& why) {
  device_io::Reason reason;
  if (devices_[static_cast<std::size_t>(handle)].Write(bytes, count, &reason))
    return true;
  Keep(reason, why);
  return false;
}

bool PosixDeviceSystem::Close(Handle handle, FailureReason& why) {
  device_io::Reason reason;
  if (devices_[static_cast<std::size_t>(handle)].Close(&reason)) return true;
  Keep(reason, why);
  return false;
}

void PosixDeviceSystem::ExplainFailure(std::string_view name,
                                       std::string_view reason) {
  if (name.ends_with(':')) name.remove_suffix(1);
  device_io::DiagnosticLine line("velmark");
  line.Field(name);
  if (const device_io::DeviceDefault* device =
          device_io::FindDevice(kDevices, name))
    line.Field(device_io::BindingOf(*device).target);
  device_io::WriteStandardError(line.Field(reason).Finish());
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

}  // namespace velmark
