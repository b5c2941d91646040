// Device names bound to what they stand for on this system. A variable
// DEVICE_<NAME> binds a device to a path, to "|command" or to
// "socket://HOST[:PORT]" in place of its default; set but empty, it is as
// if unset.
#ifndef DEVICE_IO_BINDING_H_
#define DEVICE_IO_BINDING_H_

#include <array>
#include <string_view>

#include "device_io/device.h"
#include "device_io/reason.h"
#include "device_io/target.h"

namespace device_io {

struct DeviceDefault {
  std::string_view name;      // in capitals: "LPT1", "PRN"
  std::string_view bound_by;  // whose variable binds it: PRN is LPT1's
  const char* path;           // when the variable is unset
  // The terminal, which is standard output when there is none.
  bool console = false;
};

// The device names both programs know, so that a name means the same
// device in either.
inline constexpr auto kDeviceNames = std::to_array<DeviceDefault>({
    {"CON", "CON", "/dev/tty", true},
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
});

struct Binding {
  const DeviceDefault* device = nullptr;
  const char* target = nullptr;  // path, "|command" or "socket://..."
  bool from_environment = false;
};

// The device that name stands for, in any case and with or without a
// trailing colon ("prn", "Prn:"); nullptr when it is no device.
const DeviceDefault* FindDevice(std::string_view name);

// The device's DEVICE_ variable, or else its default.
Binding BindingOf(const DeviceDefault& device);

struct OpenOptions {
  Timeouts timeouts;
  // What a console without a terminal is: the standard output, or the
  // standard error where the standard output is taken (by the printer).
  int console_fallback = 1;
  // A console that carries only messages may fall back to a standard
  // stream closed at the start (/dev/null now), as it always could; one
  // that carries a printer's bytes may not: they would be lost.
  bool messages_only = false;
};

// True when the binding is a console's own terminal and this process has
// none (cron, ssh without a terminal, a service): opening it gives the
// fallback stream instead.
bool ConsoleHasNoTerminal(const Binding& binding);

// Opens what the binding names. A path given by a variable is created when
// missing and appended to; a default path is never created, so that no
// plain file takes the place of a missing device node. A console whose
// terminal is missing (no controlling terminal) is the fallback stream.
bool OpenBinding(const Binding& binding, Device& device, Reason* why,
                 const OpenOptions& options = {});

// Opens a name a user typed, which is no device: "socket://HOST[:PORT]", or
// else a file, created or emptied. A typed name never runs a command.
bool OpenTypedName(const char* name, Device& device, Reason* why,
                   const OpenOptions& options = {});

// How messages name a standard stream a device writes, in place of its
// binding.
constexpr std::string_view ShownStreamName(int stream) {
  return stream == 2 ? "standard error" : "standard output";
}

// An output name as messages name it: "standard output" for "-".
constexpr std::string_view ShownOutputName(std::string_view name) {
  return name == kStandardStreamName ? "standard output" : name;
}

// Whether name can name an output (-o): not empty, no command (those are
// bound with DEVICE_ variables), and a network printer's address that is
// one. False, and why, when it cannot.
bool CheckOutputName(std::string_view name, Reason* why);

// Opens an output name, checked: "-" is the standard output, a device name
// that device as bound (its binding in *binding, when asked), and
// "socket://HOST[:PORT]" a network printer; any other name is a file,
// created or emptied as a shell's ">" does.
bool OpenOutputName(const char* name, Device& device, Reason* why,
                    Binding* binding = nullptr,
                    const OpenOptions& options = {});

}  // namespace device_io

#endif  // DEVICE_IO_BINDING_H_
