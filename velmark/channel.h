// An output channel: gathers bytes in 512-byte blocks and hands each full
// block, and the rest at close, to its device.
#ifndef VELMARK_CHANNEL_H_
#define VELMARK_CHANNEL_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "device_system.h"

namespace velmark {

constexpr std::uint16_t kChannelCreateFailed = 1003;
constexpr std::uint16_t kBlockNotHandedOn = 1008;

class Channel {
 public:
  static constexpr std::size_t kBlockSize = 512;

  explicit Channel(DeviceSystem& system) : system_(system) {}

  bool Open(std::string_view name);
  void WriteByte(std::uint8_t byte);
  // Both stop at a block that could not be handed on.
  void WriteBytes(std::span<const std::uint8_t> bytes);
  void WriteText(std::string_view text);
  void EndLine();  // CR LF
  // Hands on what is gathered, without waiting for a full block.
  void Flush() { HandOn(); }
  // What went to the device past the channel did not go out whole.
  void RecordFailure(std::string_view reason) {
    failureCode_ = kBlockNotHandedOn;
    failureReason_.Assign(reason);
  }
  // Hands the rest on and closes; a no-op on a channel that is not open.
  void Close();

  bool isOpen() const { return handle_ != DeviceSystem::kNoHandle; }
  DeviceSystem::Handle handle() const { return handle_; }
  bool failed() const { return failureCode_ != 0; }
  std::uint16_t failureCode() const { return failureCode_; }
  // What the device said when it failed.
  std::string_view failureReason() const { return failureReason_.view(); }
  // The only failure category a channel meets.
  static constexpr std::string_view failureCategory() { return "Device full"; }
  std::string_view name() const { return name_; }
  std::uint32_t bytesWritten() const { return bytesWritten_; }

 private:
  void HandOn();

  DeviceSystem& system_;
  DeviceSystem::Handle handle_ = DeviceSystem::kNoHandle;
  std::string_view name_;
  std::array<std::uint8_t, kBlockSize> block_{};
  std::size_t blockCount_ = 0;
  std::uint16_t failureCode_ = 0;
  FailureReason failureReason_;
  std::uint32_t bytesWritten_ = 0;
};

}  // namespace velmark

#endif  // VELMARK_CHANNEL_H_
