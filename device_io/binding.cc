#include "device_io/binding.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "device_io/ascii.h"
#include "device_io/bounded_text.h"
#include "device_io/socket_address.h"
#include "device_io/standard_descriptors.h"

namespace device_io {

const DeviceDefault* FindDevice(std::string_view name) {
  if (!name.empty() && name.back() == ':') name.remove_suffix(1);
  for (const DeviceDefault& device : kDeviceNames) {
    if (SameIgnoringAsciiCase(name, device.name)) return &device;
  }
  return nullptr;
}

Binding BindingOf(const DeviceDefault& device) {
  BoundedText<32> variable("DEVICE_");
  variable.Append(device.bound_by);
  const char* value = getenv(variable.c_str());
  if (value != nullptr && *value != '\0') return {&device, value, true};
  return {&device, device.path, false};
}

namespace {

// A stream closed by whoever started us is /dev/null now: it only looks
// open, and a printer's bytes sent there would be lost without a word.
bool OpenStandardStreamFor(int stream, bool printer_bytes, Device& device,
                           Reason* why) {
  if (printer_bytes && WasClosedAtStart(stream)) {
    SetErrno(why, EBADF);
    return false;
  }
  return device.OpenStandardStream(stream, why);
}

}  // namespace

bool ConsoleHasNoTerminal(const Binding& binding) {
  if (binding.device == nullptr || !binding.device->console ||
      binding.from_environment)
    return false;
  OwnedFd fd(
      open(binding.target, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  return !fd.is_open() && errno == ENXIO;
}

bool OpenBinding(const Binding& binding, Device& device, Reason* why,
                 const OpenOptions& options) {
  Target target = ParseTarget(binding.target);
  switch (target.kind) {
    case TargetKind::kCommand:
      return device.OpenCommand(target.rest.data(), why);
    case TargetKind::kSocket:
      return device.OpenSocket(target.rest, why, options.timeouts);
    case TargetKind::kPath:
    case TargetKind::kStandardOutput:  // a file named "-" in a binding
      break;
  }
  if (binding.from_environment)
    return device.OpenPath(binding.target, PathMode::kAppendOrCreate, why);
  Reason reason;
  if (device.OpenPath(binding.target, PathMode::kAppend, &reason)) return true;
  // ENXIO from the terminal: this process has none (cron, ssh without a
  // terminal, a service).
  if (binding.device->console && reason.error() == ENXIO)
    return OpenStandardStreamFor(options.console_fallback,
                                 !options.messages_only, device, why);
  if (why != nullptr) *why = reason;
  return false;
}

bool OpenTypedName(const char* name, Device& device, Reason* why,
                   const OpenOptions& options) {
  Target target = ParseTarget(name);
  switch (target.kind) {
    case TargetKind::kSocket:
      return device.OpenSocket(target.rest, why, options.timeouts);
    case TargetKind::kCommand:
      // A typed name never runs anything: a file called "|cat" is no more
      // what was meant than the command.
      return CheckOutputName(name, why);
    case TargetKind::kPath:
    case TargetKind::kStandardOutput:
      break;
  }
  return device.OpenPath(name, PathMode::kCreateOrTruncate, why);
}

bool CheckOutputName(std::string_view name, Reason* why) {
  if (name.empty()) {
    SetText(why, "no name given");
    return false;
  }
  Target target = ParseTarget(name, Dash::kStandardOutput);
  switch (target.kind) {
    case TargetKind::kCommand:
      SetText(why, "a command is bound to a device with its DEVICE_ variable");
      return false;
    case TargetKind::kSocket: {
      SocketAddress address;
      return ParseSocketAddress(target.rest, address, why);
    }
    case TargetKind::kPath:
    case TargetKind::kStandardOutput:
      return true;
  }
  return true;
}

bool OpenOutputName(const char* name, Device& device, Reason* why,
                    Binding* binding, const OpenOptions& options) {
  if (ParseTarget(name, Dash::kStandardOutput).kind ==
      TargetKind::kStandardOutput)
    return OpenStandardStreamFor(STDOUT_FILENO, true, device, why);
  if (const DeviceDefault* named = FindDevice(name)) {
    Binding bound = BindingOf(*named);
    if (binding != nullptr) *binding = bound;
    return OpenBinding(bound, device, why, options);
  }
  return OpenTypedName(name, device, why, options);
}

}  // namespace device_io
