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

// A destination's name read and bound once, then handed on: what opens
// it, what tells the files to print from its own file and what names it
// in messages all take it from here.
struct BoundName {
  // The name as given: a user's (-o, fontloom's item V), or the device's.
  const char* given = nullptr;
  // A device's name, bound; no device for any other name.
  Binding binding;
  // What is opened: the binding's target, or the name given.
  Target target;

  bool is_device() const { return binding.device != nullptr; }
};

// The device, bound by its DEVICE_ variable or else its default.
BoundName BindDevice(const DeviceDefault& device);

// A name given for an output (velmark's and fontloom's -o, fontloom's item
// V): a device's name is that device as bound; "-" is the standard output
// where dash says so; "socket://HOST[:PORT]" a network printer; any other
// name a file, created or emptied as a shell's ">" does. False, and why,
// for a name that can be none: empty, a command (those are bound with
// DEVICE_ variables), or a network printer's address that is none. name
// is seen in place: it must outlive bound.
bool BindOutputName(const char* name, BoundName& bound, Reason* why,
                    Dash dash = Dash::kStandardOutput);

// True when the binding is a console's own terminal and this process has
// none (cron, ssh without a terminal, a service): opening it gives the
// fallback stream instead.
bool ConsoleHasNoTerminal(const Binding& binding);

// Opens what bound names. A path a device's variable gives is created when
// missing and appended to; a device's default path is never created, so
// that no plain file takes the place of a missing device node. A console
// whose terminal is missing (no controlling terminal) is the fallback
// stream.
bool OpenBound(const BoundName& bound, Device& device, Reason* why,
               const OpenOptions& options = {});

// The printer's path (LPT1's, PRN's) when bound is that printer as
// nothing bound it (its default path: no DEVICE_ variable) and why says it
// is not there: missing, or no port behind it (ENOENT, ENXIO, ENODEV).
// Else nullptr: any other failure is the binding's to explain.
const char* MissingUnboundPrinter(const BoundName& bound, const Reason& why);

// What a first run without a printer is told, after its failure, on the
// standard error: "PROGRAM: no printer at PATH; bind one with
// DEVICE_LPT1=PATH, -o PATH or -o socket://HOST (see PROGRAM(1))".
void SayHowToBindThePrinter(std::string_view program, const char* path);

// How messages name a standard stream a device writes, in place of its
// binding.
constexpr std::string_view ShownStreamName(int stream) {
  return stream == 2 ? "standard error" : "standard output";
}

// How messages name what a name given for an output writes: "standard
// output" for "-" where it is that, else the name as given.
constexpr std::string_view ShownName(const BoundName& bound) {
  return bound.target.kind == TargetKind::kStandardOutput ? "standard output"
                                                          : bound.given;
}

}  // namespace device_io

#endif  // DEVICE_IO_BINDING_H_
