/*
 * Appends failure lines to a fixed array and writes them out at most once. The count, stored last
 * and read first, tells a signal handler how many entries are whole.
 */
#include "platform/failure_log.h"

#include <atomic>

#include "device_io/device.h"

namespace fontloom {

void FailureLog::keep(std::string_view line) {
  std::size_t count = size();
  for (std::size_t i = 0; i < count; ++i) {
    if (lines_[i].view() == line) return;
  }
  if (count == kCapacity) return;
  lines_[count].Assign(line);
  // The entry is whole before a handler can see it counted.
  std::atomic_signal_fence(std::memory_order_release);
  count_ = static_cast<sig_atomic_t>(count + 1);
}

void FailureLog::write_once(int fd) {
  if (written_) return;
  // Set before the writing, so a handler that interrupts it finds nothing left to do.
  written_ = 1;
  std::size_t count = size();
  std::atomic_signal_fence(std::memory_order_acquire);
  for (std::size_t i = 0; i < count; ++i)
    device_io::WriteFully(fd, lines_[i].c_str(), lines_[i].size(), nullptr);
}

}  // namespace fontloom
