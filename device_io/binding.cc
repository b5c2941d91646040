#include "device_io/binding.h"

#include <errno.h>
#include <stdlib.h>

#include <array>

namespace device_io {
namespace {

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

bool SameName(std::string_view typed, std::string_view name) {
  if (typed.size() != name.size()) return false;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    if (Upper(typed[i]) != name[i]) return false;
  }
  return true;
}

}  // namespace

const DeviceDefault* FindDevice(std::span<const DeviceDefault> table,
                                std::string_view name) {
  if (!name.empty() && name.back() == ':') name.remove_suffix(1);
  for (const DeviceDefault& device : table) {
    if (SameName(name, device.name)) return &device;
  }
  return nullptr;
}

Binding BindingOf(const DeviceDefault& device) {
  constexpr std::string_view kPrefix = "DEVICE_";
  std::array<char, 32> variable{};
  std::size_t at = 0;
  for (char c : kPrefix) variable[at++] = c;
  for (char c : device.bound_by) {
    if (at + 1 < variable.size()) variable[at++] = c;
  }
  if (const char* value = getenv(variable.data()))
    return {&device, value, true};
  return {&device, device.path, false};
}

bool OpenBinding(const Binding& binding, Device& device, Reason* why,
                 const Timeouts& timeouts) {
  std::string_view target = binding.target;
  if (target.starts_with('|'))
    return device.OpenCommand(binding.target + 1, why);
  if (target.starts_with(kSocketPrefix)) {
    target.remove_prefix(kSocketPrefix.size());
    return device.OpenSocket(target, why, timeouts);
  }
  if (binding.from_environment)
    return device.OpenPath(binding.target, PathMode::kAppendOrCreate, why);
  Reason reason;
  if (device.OpenPath(binding.target, PathMode::kAppend, &reason)) return true;
  // ENXIO from the terminal: this process has none (cron, ssh without a
  // terminal, a service).
  if (binding.device->console && reason.error() == ENXIO)
    return device.OpenStandardOutput(why);
  if (why != nullptr) *why = reason;
  return false;
}

bool OpenTypedName(const char* name, Device& device, Reason* why,
                   const Timeouts& timeouts) {
  std::string_view target = name;
  if (target.starts_with(kSocketPrefix)) {
    target.remove_prefix(kSocketPrefix.size());
    return device.OpenSocket(target, why, timeouts);
  }
  return device.OpenPath(name, PathMode::kCreateOrTruncate, why);
}

}  // namespace device_io
