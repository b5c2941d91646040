// The destinations fontloom has open, each with how its failures are
// named: a device by its name and binding ("PRN", "/dev/lp0"), a file or a
// network printer by the name as given. What fails is kept in the log.
#ifndef FONTLOOM_PLATFORM_DESTINATION_SLOTS_H_
#define FONTLOOM_PLATFORM_DESTINATION_SLOTS_H_

#include <limits.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "device_io/binding.h"
#include "device_io/bounded_text.h"
#include "device_io/device.h"
#include "device_io/files_to_print.h"
#include "device_io/signals.h"
#include "platform/failure_log.h"

namespace fontloom {

class DestinationSlots {
 public:
  explicit DestinationSlots(FailureLog& failures) : failures_(failures) {}

  // A handle greater than 0, or the system's error number negated.
  int open(std::string_view name);
  // True when every byte was handed on.
  bool write(int handle, const std::uint8_t* bytes, std::size_t count);
  // Sends file index of files whole to handle; true when every byte went
  // out.
  bool print_file(int handle, device_io::FilesToPrint& files,
                  std::size_t index);
  // Hands the rest on and closes; a command is waited for.
  void close(int handle);
  // "-" names the standard output from here on.
  void allow_standard_output() { standard_output_allowed_ = true; }
  // The destination the run starts with, bound already (nullptr: none):
  // opened by its name again, it is not bound a second time. Seen in
  // place.
  void start_with(const device_io::BoundName* start) { start_ = start; }
  // The screen that the waits of each destination draw again when asked;
  // seen in place.
  void wake_screen_with(const device_io::ScreenWake* wake) { wake_ = wake; }
  // The descriptor of the destination that is open, or -1.
  int open_descriptor() const;
  // The printer's default path, when an open found it not there and
  // nothing bound it (device_io::MissingUnboundPrinter); else nullptr.
  const char* missing_printer() const { return missing_printer_; }

 private:
  struct Slot {
    device_io::Device device;
    device_io::BoundedText<PATH_MAX> given;  // the name, as opened
    // As failures name it: a device's name, or the name given; and a
    // device's binding, empty for a name.
    std::string_view name;
    std::string_view target;
  };

  Slot* find(int handle);
  // The name given, in slot, bound; false, and why, when it can be none.
  bool bind(std::string_view name, Slot& slot, device_io::BoundName& bound,
            device_io::Reason& why);
  void keep_failure(const Slot& slot, const device_io::Reason& why);

  FailureLog& failures_;
  bool standard_output_allowed_ = false;
  const device_io::BoundName* start_ = nullptr;
  const device_io::ScreenWake* wake_ = nullptr;
  const char* missing_printer_ = nullptr;
  // One is open at a time; a switch closes the old one before it opens
  // the new.
  std::array<Slot, 2> slots_;
  // An ending signal reaches the group of each command they run.
  static_assert(std::tuple_size_v<decltype(slots_)> <=
                device_io::kMostOpenDevices);
};

}  // namespace fontloom

#endif  // FONTLOOM_PLATFORM_DESTINATION_SLOTS_H_
