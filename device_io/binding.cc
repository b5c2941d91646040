/*
 * Resolves a name to a target and opens it in two steps. BindOutputName or BindDevice settles what
 * the name stands for, looking at the environment at that moment, and OpenBound later acts on the
 * BoundName without looking again. The binding also records whether a variable supplied the
 * target, and that decides whether a missing path may be created and whether a console may fall
 * back to a standard stream. Targets are pointers into the name, the environment or the device
 * table, so those must stay unchanged while a BoundName is in use.
 */
#include "device_io/binding.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "device_io/ascii.h"
#include "device_io/bounded_text.h"
#include "device_io/diagnostic.h"
#include "device_io/socket_address.h"
#include "device_io/standard_descriptors.h"

namespace device_io {

// Only one colon is taken off: "prn:" is looked up as "prn", while "lpt1::" leaves "lpt1:" and ":"
// leaves nothing, and neither matches. The pointer is into the constant table, so it stays valid.
const DeviceDefault* FindDevice(std::string_view name) {
  if (!name.empty() && name.back() == ':') name.remove_suffix(1);
  for (const DeviceDefault& device : kDeviceNames) {
    if (SameIgnoringAsciiCase(name, device.name)) return &device;
  }
  return nullptr;
}

Binding BindingOf(const DeviceDefault& device) {
  // The variable is named after bound_by, not name, so PRN reads DEVICE_LPT1 just as LPT1 does.
  BoundedText<32> variable("DEVICE_");
  variable.Append(device.bound_by);
  const char* value = getenv(variable.c_str());
  if (value != nullptr && *value != '\0') return {&device, value, true};
  return {&device, device.path, false};
}

BoundName BindDevice(const DeviceDefault& device) {
  Binding binding = BindingOf(device);
  return {device.name.data(), binding, ParseTarget(binding.target)};
}

bool BindOutputName(const char* name, BoundName& bound, Reason* why,
                    Dash dash) {
  // Cleared first, so a name that is refused leaves no earlier binding behind.
  bound = {};
  if (*name == '\0') {
    SetText(why, "no name given");
    return false;
  }
  Target target = ParseTarget(name, dash);
  switch (target.kind) {
    case TargetKind::kCommand:
      // A name given never runs anything: a file called "|cat" is no more
      // what was meant than the command.
      SetText(why, "a command is bound to a device with its DEVICE_ variable");
      return false;
    case TargetKind::kSocket: {
      // Parsed only to refuse a bad address before anything is opened; the result is dropped, and
      // OpenBound passes the text on again.
      SocketAddress address;
      if (!ParseSocketAddress(target.rest, address, why)) return false;
      break;
    }
    case TargetKind::kStandardOutput:
      break;
    case TargetKind::kPath:
      // Only a plain path is looked up as a device, so a command, a socket or "-" as standard
      // output never reaches the table.
      if (const DeviceDefault* device = FindDevice(name)) {
        bound = BindDevice(*device);
        // BindDevice put the table's name here; messages are to show what was typed, "prn:" rather
        // than "PRN".
        bound.given = name;
        return true;
      }
      break;
  }
  bound = {name, {}, target};
  return true;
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

// A device's path, as its binding has it.
bool OpenDevicePath(const Binding& binding, Device& device, Reason* why,
                    const OpenOptions& options) {
  if (binding.from_environment)
    return device.OpenPath(binding.target, PathMode::kAppendOrCreate, why);
  // A local reason, because why may be null and the error number is needed below. When the
  // fallback stream opens, why keeps no trace of the first failure.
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

}  // namespace

// Compares bound_by, so PRN counts as the printer too. The lookup of "LPT1" cannot give nullptr,
// as the table holds that name.
const char* MissingUnboundPrinter(const BoundName& bound, const Reason& why) {
  const DeviceDefault* printer = FindDevice("LPT1");
  bool missing =
      why.error() == ENOENT || why.error() == ENXIO || why.error() == ENODEV;
  if (!missing || !bound.is_device() || bound.binding.from_environment ||
      bound.binding.device->bound_by != printer->bound_by)
    return nullptr;
  return bound.binding.target;
}

void SayHowToBindThePrinter(std::string_view program, const char* path) {
  DiagnosticLine line(program);
  line.Text(": no printer at ").Text(path).Text("; bind one with DEVICE_");
  line.Text(FindDevice("LPT1")->bound_by)
      .Text("=PATH, -o PATH or -o socket://HOST (see ")
      .Text(program)
      .Text("(1))");
  WriteStandardError(line.Finish());
}

bool ConsoleHasNoTerminal(const Binding& binding) {
  if (binding.device == nullptr || !binding.device->console ||
      binding.from_environment)
    return false;
  // Tries the terminal itself: O_NOCTTY keeps the attempt from acquiring a controlling terminal,
  // and O_NONBLOCK keeps it from waiting.
  OwnedFd fd(
      open(binding.target, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  return !fd.is_open() && errno == ENXIO;
}

bool OpenBound(const BoundName& bound, Device& device, Reason* why,
               const OpenOptions& options) {
  switch (bound.target.kind) {
    case TargetKind::kCommand:
      // Only a binding runs one: BindOutputName refuses it in a name given.
      return device.OpenCommand(bound.target.rest.data(), why);
    case TargetKind::kSocket:
      return device.OpenSocket(bound.target.rest, why, options.timeouts);
    case TargetKind::kStandardOutput:
      return OpenStandardStreamFor(STDOUT_FILENO, true, device, why);
    case TargetKind::kPath:
      break;
  }
  // Must come before the plain path: given may be "prn", and opening that would create a file of
  // that name.
  if (bound.is_device())
    return OpenDevicePath(bound.binding, device, why, options);
  return device.OpenPath(bound.given, PathMode::kCreateOrTruncate, why);
}

}  // namespace device_io
