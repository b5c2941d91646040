#include "platform/posix_device_system.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "device_io/binding.h"
#include "device_io/diagnostic.h"

namespace velmark {
namespace {

void CopyReason(const device_io::Reason& reason, FailureReason& why) {
  why.Assign(reason.view());
}

// The name as velmark's texts give it: "lpt1" for "lpt1:".
std::string_view DeviceName(std::string_view name) {
  if (name.ends_with(':')) name.remove_suffix(1);
  return name;
}

}  // namespace

DeviceSystem::Handle PosixDeviceSystem::Open(std::string_view name,
                                             FailureReason& why) {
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
  device_io::Binding binding = device_io::BindingOf(*device);
  device_io::Device& opened = devices_[static_cast<std::size_t>(handle)];
  if (!device_io::OpenBinding(binding, opened, &reason)) {
    CopyReason(reason, why);
    return kNoHandle;
  }
  // name is one of velmark's constant names, and the binding lives in the
  // environment or the table: both for the whole run.
  opened.SetLabel(DeviceName(name), binding.target);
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

bool PosixDeviceSystem::Close(Handle handle, FailureReason& why) {
  device_io::Reason reason;
  if (devices_[static_cast<std::size_t>(handle)].Close(&reason)) return true;
  CopyReason(reason, why);
  return false;
}

void PosixDeviceSystem::ExplainFailure(std::string_view name,
                                       std::string_view reason) {
  name = DeviceName(name);
  device_io::DiagnosticLine line("velmark");
  line.Field(name);
  if (const device_io::DeviceDefault* device = device_io::FindDevice(name))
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
