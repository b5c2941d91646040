// Device names bound to what they stand for on this system. Each program
// gives its own table of device names and defaults; a variable
// DEVICE_<NAME> binds a device to a path, to "|command" or to
// "socket://HOST[:PORT]" in place of its default.
#ifndef DEVICE_IO_BINDING_H_
#define DEVICE_IO_BINDING_H_

#include <span>
#include <string_view>

#include "device_io/device.h"
#include "device_io/reason.h"

namespace device_io {

struct DeviceDefault {
  std::string_view name;      // in capitals: "LPT1", "PRN"
  std::string_view bound_by;  // whose variable binds it: PRN is LPT1's
  const char* path;           // when the variable is unset
  // The terminal, which is standard output when there is none.
  bool console = false;
};

struct Binding {
  const DeviceDefault* device = nullptr;
  const char* target = nullptr;  // path, "|command" or "socket://..."
  bool from_environment = false;
};

// The device that name stands for, in any case and with or without a
// trailing colon ("prn", "Prn:"); nullptr when it is no device.
const DeviceDefault* FindDevice(std::span<const DeviceDefault> table,
                                std::string_view name);

// The device's DEVICE_ variable, or else its default.
Binding BindingOf(const DeviceDefault& device);

// Opens what the binding names. A path given by a variable is created when
// missing and appended to; a default path is never created, so that no
// plain file takes the place of a missing device node. A console whose
// terminal is missing (no controlling terminal) is standard output.
bool OpenBinding(const Binding& binding, Device& device, Reason* why,
                 const Timeouts& timeouts = {});

// Opens a name a user typed, which is no device: "socket://HOST[:PORT]", or
// else a file, created or emptied. A typed name never runs a command.
bool OpenTypedName(const char* name, Device& device, Reason* why,
                   const Timeouts& timeouts = {});

}  // namespace device_io

#endif  // DEVICE_IO_BINDING_H_
