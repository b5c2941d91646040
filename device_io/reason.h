// Why a device call failed, carried back by the call itself in a fixed
// buffer: the system's error text, a command's end, a resolver's text, or
// a print job's (which may name a path).
#ifndef DEVICE_IO_REASON_H_
#define DEVICE_IO_REASON_H_

#include <cstddef>
#include <string_view>

#include "device_io/bounded_text.h"

namespace device_io {

class Reason {
 public:
  static constexpr std::size_t kCapacity = 512;

  std::string_view view() const { return text_.view(); }
  bool empty() const { return text_.empty(); }
  // The system's error number, when the reason is one; else 0.
  int error() const { return error_; }

  void Clear() {
    text_.Clear();
    error_ = 0;
  }
  // As much of text as fits.
  void Set(std::string_view text);
  // strerror's text for error, or text in its place.
  void SetErrno(int error, std::string_view text = {});
  // "command exited with status N" or "command killed by signal SIGNAME".
  void SetWaitStatus(int status);
  // As much of text as fits, after what is there.
  void Append(std::string_view text) { text_.Append(text); }
  void AppendNumber(unsigned long long value) { text_.AppendNumber(value); }

 private:
  BoundedText<kCapacity> text_;
  int error_ = 0;
};

// Fills why, when the caller asked for a reason at all.
inline void SetErrno(Reason* why, int error) {
  if (why != nullptr) why->SetErrno(error);
}
inline void SetText(Reason* why, std::string_view text) {
  if (why != nullptr) why->Set(text);
}

}  // namespace device_io

#endif  // DEVICE_IO_REASON_H_
