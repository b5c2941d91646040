#include "channel.h"

#include <algorithm>

namespace velmark {

bool Channel::Open(std::string_view name) {
  name_ = name;
  block_count_ = 0;
  failure_code_ = 0;
  failure_reason_.Clear();
  handle_ = system_.Open(name, failure_reason_);
  if (!is_open()) failure_code_ = kChannelCreateFailed;
  return is_open();
}

void Channel::WriteByte(std::uint8_t byte) {
  block_[block_count_++] = byte;
  ++bytes_written_;
  if (block_count_ == kBlockSize) HandOn();
}

void Channel::WriteBytes(std::span<const std::uint8_t> bytes) {
  // Block by block, as WriteByte would, without a call per byte.
  while (!bytes.empty() && !failed()) {
    std::size_t count = std::min(bytes.size(), kBlockSize - block_count_);
    std::copy_n(bytes.data(), count, block_.data() + block_count_);
    block_count_ += count;
    bytes_written_ += static_cast<std::uint32_t>(count);
    bytes = bytes.subspan(count);
    if (block_count_ == kBlockSize) HandOn();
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
  if (block_count_ > 0 &&
      !system_.Write(handle_, block_.data(), block_count_, failure_reason_))
    failure_code_ = kBlockNotHandedOn;
  block_count_ = 0;
}

void Channel::Close() {
  if (!is_open()) return;
  HandOn();
  // A refused last block keeps its own reason.
  FailureReason closing;
  if (!system_.Close(handle_, closing) && !failed()) {
    failure_code_ = kBlockNotHandedOn;
    failure_reason_ = closing;
  }
  handle_ = DeviceSystem::kNoHandle;
}

}  // namespace velmark
