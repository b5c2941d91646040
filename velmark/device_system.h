// The seam between velmark's core and the system: devices opened by name,
// the arguments and environment, and the standard output and error.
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

class DeviceSystem {
 public:
  using Handle = int;
  static constexpr Handle kNoHandle = -1;

  // Opens the device that the part of name before its colon names, for
  // writing. Returns kNoHandle, and why, when the system refuses it.
  virtual Handle Open(std::string_view name, FailureReason& why) = 0;
  // Hands all count bytes on; false, and why, when not all of them
  // reached the device.
  virtual bool Write(Handle handle, const std::uint8_t* bytes,
                     std::size_t count, FailureReason& why) = 0;
  // Closes the device; false, and why, when the device could not take what
  // was handed to it (a pipe command that failed).
  virtual bool Close(Handle handle, FailureReason& why) = 0;
  // Says on the standard error which device failed, what it is bound to
  // and why.
  virtual void ExplainFailure(std::string_view name,
                              std::string_view reason) = 0;
  // A line of velmark's own on the standard error.
  virtual void WriteStandardError(std::string_view text) = 0;

  // The arguments the program was started with, its own name left out.
  virtual std::span<const char* const> Arguments() = 0;
  // The value of the environment variable name; empty when it is unset.
  virtual std::string_view Variable(const char* name) = 0;
  // Unbuffered, straight to the standard output.
  virtual void WriteStandardOutput(std::string_view text) = 0;

 protected:
  ~DeviceSystem() = default;
};

}  // namespace velmark

#endif  // VELMARK_DEVICE_SYSTEM_H_
