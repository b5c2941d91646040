// velmark's devices on a POSIX system: con and lpt1, each bound by its
// DEVICE_ variable (DEVICE_CON, DEVICE_LPT1) to a path, "|command" or
// "socket://HOST[:PORT]". Unset, con is the terminal, /dev/tty, or the
// standard output when there is no terminal; lpt1 is /dev/lp0. -o names
// the printer in lpt1's place; the files of -p are sent after the codes.
#ifndef VELMARK_PLATFORM_POSIX_DEVICE_SYSTEM_H_
#define VELMARK_PLATFORM_POSIX_DEVICE_SYSTEM_H_

#include <array>
#include <string_view>

#include "command_line.h"
#include "device_io/binding.h"
#include "device_io/device.h"
#include "device_io/files_to_print.h"
#include "device_io/signals.h"
#include "front_end.h"

namespace velmark {

class PosixDeviceSystem final : public FrontEndSystem {
 public:
  PosixDeviceSystem(int argc, char** argv) : argc_(argc), argv_(argv) {}

  bool ReadyDevices(const RunDevices& devices) override;
  Handle Open(std::string_view name, FailureReason& why) override;
  bool Write(Handle handle, const std::uint8_t* bytes, std::size_t count,
             FailureReason& why) override;
  FilesSent SendFiles(Handle handle, FailureReason& why) override;
  bool Close(Handle handle, FailureReason& why) override;
  void ExplainFailure(std::string_view name, std::string_view reason) override;
  void WriteStandardError(std::string_view text) override;
  std::span<const char* const> Arguments() override;
  std::string_view Variable(const char* name) override;
  bool WriteStandardOutput(std::string_view text,
                           device_io::Reason& why) override;
  void WriteFailureReport(std::string_view report) override;

 private:
  // One of the two devices, bound once (the printer as the devices are
  // readied, the console as it opens), and named in messages as it was
  // opened: its name, and its binding or the standard stream it writes.
  struct Named {
    std::string_view device;  // "lpt1", "con": as the core names it
    bool bound = false;
    device_io::BoundName name = {};
    std::string_view shown_name = {};
    std::string_view shown_binding = {};
  };

  // The device the core's name stands for ("lpt1:", "con:"); none for
  // any other.
  Named* Find(std::string_view name);
  Named& printer() { return named_[1]; }
  void SayFileFailure(std::string_view name, const device_io::Reason& why);

  int argc_;
  char** argv_;
  std::array<Named, 2> named_{{{"con"}, {kPrinterDevice}}};
  std::array<device_io::Device, 2> devices_;  // as they were opened
  // An ending signal reaches the group of each command they run.
  static_assert(std::tuple_size_v<decltype(devices_)> <=
                device_io::kMostOpenDevices);
  bool printer_named_ = false;  // by -o
  bool printer_is_standard_output_ = false;
  // lpt1's default path, when it is not there and nothing bound it.
  const char* missing_printer_ = nullptr;
  device_io::FilesToPrint files_;
};

}  // namespace velmark

#endif  // VELMARK_PLATFORM_POSIX_DEVICE_SYSTEM_H_
