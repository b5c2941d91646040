#include "channel.h"

namespace velmark {

bool Channel::Open(std::string_view name) {
  name_ = name;
  blockCount_ = 0;
  failureCode_ = 0;
  failureReason_.Clear();
  handle_ = system_.Open(name, failureReason_);
  if (!is_open()) failureCode_ = kChannelCreateFailed;
  return is_open();
}

void Channel::WriteByte(std::uint8_t byte) {
  block_[blockCount_++] = byte;
  ++bytesWritten_;
  if (blockCount_ == kBlockSize) HandOn();
}

void Channel::WriteText(std::string_view text) {
  for (char c : text) WriteByte(static_cast<std::uint8_t>(c));
}

void Channel::EndLine() {
  WriteByte(13);
  WriteByte(10);
}

void Channel::HandOn() {
  if (blockCount_ > 0 &&
      !system_.Write(handle_, block_.data(), blockCount_, failureReason_))
    failureCode_ = kBlockNotHandedOn;
  blockCount_ = 0;
}

void Channel::Close() {
  if (!is_open()) return;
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
