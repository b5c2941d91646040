// The seam between velmark's core and the system: devices opened by name,
// the files to print after the codes, the arguments and environment, and
// the standard output and error.
#ifndef VELMARK_DEVICE_SYSTEM_H_
#define VELMARK_DEVICE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "counted_text.h"

namespace velmark {

// Why a device call failed, as the call that failed said it.
using FailureReason = CountedText<160>;

// How the run's devices are to be, from its command line.
struct RunDevices {
  bool output_named = false;  // -o: the printer, in place of lpt1's binding
  std::string_view output;
  std::span<const char* const> files;  // -p, in order
};

// What came of readying a run's devices before any is opened.
enum class Readiness : std::uint8_t {
  kReady,
  kRefused,  // the printer's name is none (exit status 2)
  kFailed,   // a file to print cannot be (exit status 1)
};

// What came of sending the files after the codes.
enum class FilesSent : std::uint8_t {
  kSent,
  kReadFailed,   // a file could not be read on; said on the standard error
  kWriteFailed,  // the printer took no more; why tells
};

class DeviceSystem {
 public:
  using Handle = int;
  static constexpr Handle kNoHandle = -1;

  // Looks at the printer named and opens and checks each file to print,
  // before any device is opened; says on the standard error what is wrong.
  virtual Readiness ReadyDevices(const RunDevices& devices) = 0;
  // Opens the device that the part of name before its colon names, for
  // writing: "lpt1:" is the printer named by ReadyDevices when there is
  // one. Returns kNoHandle, and why, when the system refuses it.
  virtual Handle Open(std::string_view name, FailureReason& why) = 0;
  // Hands all count bytes on; false, and why, when not all of them
  // reached the device.
  virtual bool Write(Handle handle, const std::uint8_t* bytes,
                     std::size_t count, FailureReason& why) = 0;
  // Sends the files readied, each whole and in order, to handle.
  virtual FilesSent SendFiles(Handle handle, FailureReason& why) = 0;
  // Closes the device; false, and why, when the device could not take what
  // was handed to it (a pipe command that failed).
  virtual bool Close(Handle handle, FailureReason& why) = 0;
  // Says on the standard error which device failed, what it is bound to
  // and why.
  virtual void ExplainFailure(std::string_view name,
                              std::string_view reason) = 0;
  // A line of velmark's own on the standard error.
  virtual void WriteStandardError(std::string_view text) = 0;

  // What the front end alone asks for, besides ReadyDevices and the
  // standard error.
  // The arguments the program was started with, its own name left out.
  virtual std::span<const char* const> Arguments() = 0;
  // The value of the environment variable name; empty when it is unset.
  virtual std::string_view Variable(const char* name) = 0;
  // Unbuffered, straight to the standard output: help and version.
  virtual void WriteStandardOutput(std::string_view text) = 0;
  // The failure report: on the standard output, but for a printer that is
  // the standard output, which has nothing else written to it.
  virtual void WriteFailureReport(std::string_view report) = 0;

 protected:
  ~DeviceSystem() = default;
};

}  // namespace velmark

#endif  // VELMARK_DEVICE_SYSTEM_H_
