// velmark's devices on a POSIX system: con and lpt1, each bound by its
// DEVICE_ variable (DEVICE_CON, DEVICE_LPT1) to a path, "|command" or
// "socket://HOST[:PORT]". Unset, con is the terminal, /dev/tty, or the
// standard output when there is no terminal; lpt1 is /dev/lp0. -o names
// the printer in lpt1's place; the files of -p are sent after the codes.
#ifndef VELMARK_PLATFORM_POSIX_DEVICE_SYSTEM_H_
#define VELMARK_PLATFORM_POSIX_DEVICE_SYSTEM_H_

#include <array>

#include "device_io/binding.h"
#include "device_io/device.h"
#include "device_io/files_to_print.h"
#include "device_io/signals.h"
#include "device_system.h"

namespace velmark {

class PosixDeviceSystem final : public DeviceSystem {
 public:
  PosixDeviceSystem(int argc, char** argv) : argc_(argc), argv_(argv) {}

  Readiness ReadyDevices(const RunDevices& devices) override;
  Handle Open(std::string_view name, FailureReason& why) override;
  bool Write(Handle handle, const std::uint8_t* bytes, std::size_t count,
             FailureReason& why) override;
  FilesSent SendFiles(Handle handle, FailureReason& why) override;
  bool Close(Handle handle, FailureReason& why) override;
  void ExplainFailure(std::string_view name, std::string_view reason) override;
  void WriteStandardError(std::string_view text) override;
  std::span<const char* const> Arguments() override;
  std::string_view Variable(const char* name) override;
  void WriteStandardOutput(std::string_view text) override;
  void WriteFailureReport(std::string_view report) override;

 private:
  device_io::FileIdentity PrinterIdentity() const;
  // The printer's name in what velmark says: "lpt1", or the output named.
  std::string_view PrinterName() const;
  void SayFileFailure(std::string_view name, const device_io::Reason& why);

  int argc_;
  char** argv_;
  std::array<device_io::Device, 2> devices_;  // con and lpt1
  // An ending signal reaches the group of each command they run.
  static_assert(std::tuple_size_v<decltype(devices_)> <=
                device_io::kMostOpenDevices);
  bool output_named_ = false;
  const char* output_ = nullptr;
  device_io::Binding printer_binding_;
  bool printer_is_standard_output_ = false;
  // The standard stream each wrote in place of a console's missing
  // terminal, as messages name it; empty when none.
  std::string_view printer_stream_;
  std::string_view console_stream_;
  device_io::FilesToPrint files_;
};

}  // namespace velmark

#endif  // VELMARK_PLATFORM_POSIX_DEVICE_SYSTEM_H_
