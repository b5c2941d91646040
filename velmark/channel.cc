/*
 * Gathers bytes in block_ and passes them to the device system when the block fills, on a flush or
 * at close. A refusal sets failureCode_, which stays until the next Open and stops WriteBytes,
 * while WriteByte still gathers.
 */
#include "channel.h"

#include <algorithm>

namespace velmark {

bool Channel::Open(std::string_view name) {
  // name_ is a view, so the caller's text must outlive its use.
  name_ = name;
  blockCount_ = 0;
  failureCode_ = 0;
  failureReason_.Clear();
  handle_ = system_.Open(name, failureReason_);
  if (!isOpen()) failureCode_ = kChannelCreateFailed;
  return isOpen();
}

void Channel::WriteByte(std::uint8_t byte) {
  block_[blockCount_++] = byte;
  ++bytesWritten_;
  // Handed on at once, so block_ has room for a byte whenever a call begins.
  if (blockCount_ == kBlockSize) HandOn();
}

void Channel::WriteBytes(std::span<const std::uint8_t> bytes) {
  // Block by block, as WriteByte would, without a call per byte.
  while (!bytes.empty() && !failed()) {
    std::size_t count = std::min(bytes.size(), kBlockSize - blockCount_);
    std::copy_n(bytes.data(), count, block_.data() + blockCount_);
    blockCount_ += count;
    bytesWritten_ += static_cast<std::uint32_t>(count);
    bytes = bytes.subspan(count);
    if (blockCount_ == kBlockSize) HandOn();
  }
}

void Channel::WriteText(std::string_view text) {
  WriteBytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void Channel::EndLine() {
  WriteByte(13);
  WriteByte(10);
}

void Channel::HandOn() {
  if (blockCount_ > 0 &&
      !system_.Write(handle_, block_.data(), blockCount_, failureReason_))
    failureCode_ = kBlockNotHandedOn;
  // Emptied after a refusal too: those bytes are dropped and not offered again.
  blockCount_ = 0;
}

void Channel::Close() {
  if (!isOpen()) return;
  HandOn();
  // A refused last block keeps its own reason.
  FailureReason closing;
  if (!system_.Close(handle_, closing) && !failed()) {
    failureCode_ = kBlockNotHandedOn;
    failureReason_ = closing;
  }
  handle_ = DeviceSystem::kNoHandle;
}

}  // namespace velmark
