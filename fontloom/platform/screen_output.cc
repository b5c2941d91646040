/*
 * Batches bytes in a fixed array that write fills and flush empties.
 */
#include "platform/screen_output.h"

#include <algorithm>

#include "device_io/device.h"

namespace fontloom {

void ScreenOutput::write(std::string_view bytes) {
  while (!bytes.empty()) {
    // Flushes only while more bytes are waiting, so an exactly full buffer stays until the next
    // write or flush.
    if (count_ == buffer_.size()) flush();
    std::size_t count = std::min(bytes.size(), buffer_.size() - count_);
    std::copy_n(bytes.data(), count, buffer_.data() + count_);
    count_ += count;
    bytes.remove_prefix(count);
  }
}

void ScreenOutput::flush() {
  if (count_ == 0) return;
  device_io::WriteFully(fd_, buffer_.data(), count_, nullptr);
  count_ = 0;
}

}  // namespace fontloom
