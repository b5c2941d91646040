// The seam between velmark's core and the system: devices opened by name,
// the files to print after the codes, the standard error and the failure
// report. What the front end alone asks for is its own (front_end.h).
#ifndef VELMARK_DEVICE_SYSTEM_H_
#define VELMARK_DEVICE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "counted_text.h"

namespace velmark {

// Why a device call failed, as the call that failed said it.
using FailureReason = CountedText<160>;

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

  // Opens the device that the part of name before its colon names, for
  // writing: "lpt1:" is the printer, the one named on the command line
  // when there is one. Returns kNoHandle, and why, when the system refuses
  // it.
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
  // Says on the standard error which device failed, what it was opened
  // as (its binding, or the standard stream it writes) and why.
  virtual void ExplainFailure(std::string_view name,
                              std::string_view reason) = 0;
  // A line of velmark's own on the standard error.
  virtual void WriteStandardError(std::string_view text) = 0;
  // The failure report: on the standard output, but for a printer that is
  // the standard output, which has nothing else written to it.
  virtual void WriteFailureReport(std::string_view report) = 0;

 protected:
  ~DeviceSystem() = default;
};

}  // namespace velmark

#endif  // VELMARK_DEVICE_SYSTEM_H_
